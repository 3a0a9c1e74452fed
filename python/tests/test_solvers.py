"""solve_sylvester, lyap and dlyap beside scipy's solvers on the same inputs."""
import numpy as np
import pytest
import scipy.linalg as sla

import numroots


def rand(rng, shape, cplx):
    x = rng.standard_normal(shape)
    return x + 1j * rng.standard_normal(shape) if cplx else x


def rel(residual, *scales):
    return np.linalg.norm(residual) / max(1e-300, np.prod([np.linalg.norm(s) for s in scales]))


@pytest.mark.parametrize("cplx", [False, True])
@pytest.mark.parametrize("m,n", [(1, 1), (5, 3), (30, 40)])
def test_sylvester_beside_scipy(cplx, m, n):
    rng = np.random.default_rng(m * 100 + n + cplx)
    A, B, Q = rand(rng, (m, m), cplx), rand(rng, (n, n), cplx), rand(rng, (m, n), cplx)
    X = numroots.solve_sylvester(A, B, Q)
    Xs = sla.solve_sylvester(A, B, Q)
    assert X.dtype == (np.complex128 if cplx else np.float64)
    ours = rel(A @ X + X @ B - Q, A, X)
    theirs = rel(A @ Xs + Xs @ B - Q, A, Xs)
    assert ours <= max(10 * theirs, 1e-14)
    assert np.linalg.norm(X - Xs) <= 1e-8 * np.linalg.norm(Xs)


@pytest.mark.parametrize("cplx", [False, True])
@pytest.mark.parametrize("n", [1, 4, 50])
def test_lyap_and_dlyap_beside_scipy(cplx, n):
    rng = np.random.default_rng(n + 7 * cplx)
    A = rand(rng, (n, n), cplx) / np.sqrt(n)
    Q = rand(rng, (n, n), cplx)
    Q = Q + Q.conj().T
    X = numroots.lyap(A, Q)
    Xs = sla.solve_continuous_lyapunov(A, Q)
    assert rel(A @ X + X @ A.conj().T - Q, A, X) <= max(10 * rel(A @ Xs + Xs @ A.conj().T - Q, A, Xs), 1e-14)
    assert np.array_equal(X, X.conj().T)  # exactly Hermitian for a Hermitian Q
    Ad = 0.9 * A / max(1.0, np.max(np.abs(np.linalg.eigvals(A))))
    Xd = numroots.dlyap(Ad, Q)
    Xds = sla.solve_discrete_lyapunov(Ad, Q)
    assert rel(Ad @ Xd @ Ad.conj().T - Xd + Q, Xd) <= max(10 * rel(Ad @ Xds @ Ad.conj().T - Xds + Q, Xds), 1e-14)
    assert np.linalg.norm(Xd - Xds) <= 1e-8 * np.linalg.norm(Xds)


def test_singular_operators_are_refused():
    rot = np.array([[0.0, 1.0], [-1.0, 0.0]])  # eigenvalues +-i
    with pytest.raises(np.linalg.LinAlgError, match="singular"):
        numroots.solve_sylvester(rot, rot, np.eye(2))  # i + (-i) = 0
    with pytest.raises(np.linalg.LinAlgError, match="singular"):
        numroots.lyap(rot, np.eye(2))
    with pytest.raises(np.linalg.LinAlgError, match="singular"):
        numroots.dlyap(rot, np.eye(2))  # eigenvalues on the unit circle


@pytest.mark.parametrize("call,message", [
    (lambda: numroots.solve_sylvester(np.ones((2, 3)), np.eye(2), np.eye(2)), "A must be a square"),
    (lambda: numroots.solve_sylvester(np.eye(2), np.eye(3), np.eye(2)), "Q must be 2 x 3"),
    (lambda: numroots.lyap(np.eye(2), np.eye(3)), "Q must be 2 x 2"),
    (lambda: numroots.dlyap([[np.nan]], [[1.0]]), "A"),
])
def test_shape_and_value_errors_name_the_argument(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_non_numeric_input_is_a_type_error():
    with pytest.raises(TypeError, match="Q must be an array of numbers"):
        numroots.lyap(np.eye(2), "text")


@pytest.mark.parametrize("cplx", [False, True])
def test_sylvester_condition_estimate(cplx):
    # beside ||L|| ||L^-1||_1 from the Kronecker matrix of X -> A X + X B
    rng = np.random.default_rng(11 + cplx)
    m, n = 5, 4
    A = rand(rng, (m, m), cplx) + 3 * np.eye(m)
    B = rand(rng, (n, n), cplx) + 3 * np.eye(n)
    Q = rand(rng, (m, n), cplx)
    X, cond = numroots.solve_sylvester(A, B, Q, return_cond=True)
    assert np.array_equal(X, numroots.solve_sylvester(A, B, Q))
    K = np.kron(np.eye(n), A) + np.kron(B.T, np.eye(m))
    exact = (np.linalg.norm(A) + np.linalg.norm(B)) * np.linalg.norm(np.linalg.inv(K), 1)
    assert exact / 10 < cond < 10 * exact
    # a Jordan block at 1 against -1 + 1e-8: pivots of 1e-8, well above the singularity
    # margin, but ||L^-1||_1 = 1e16 + 1e8: the estimate passes 1/eps and says so
    A2 = np.array([[1.0, 1.0], [0.0, 1.0]])
    B2 = np.array([[-1.0 + 1e-8]])
    with pytest.warns(RuntimeWarning, match="ill-conditioned"):
        _, cond2 = numroots.solve_sylvester(A2, B2, [[1.0], [1.0]], return_cond=True)
    assert cond2 > 1.0 / np.finfo(float).eps
