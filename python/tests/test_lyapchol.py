"""lyapchol and dlyapchol against scipy.linalg.solve_continuous_lyapunov and
solve_discrete_lyapunov on the same inputs, real and complex."""
import numpy as np
import pytest
import scipy.linalg

import numroots


def stable(rng, n, complex_data, discrete=False):
    A = rng.standard_normal((n, n)) / np.sqrt(n)
    if complex_data:
        A = A + 1j * rng.standard_normal((n, n)) / np.sqrt(n)
    lam = np.linalg.eigvals(A)
    if discrete:
        return 0.9 * A / max(1.0, np.max(np.abs(lam)))
    return A - (np.max(lam.real) + 0.5) * np.eye(n)


def rhs(rng, n, m, complex_data):
    B = rng.standard_normal((n, m))
    return B + 1j * rng.standard_normal((n, m)) if complex_data else B


@pytest.mark.parametrize("complex_data", [False, True])
@pytest.mark.parametrize("n,m", [(1, 1), (2, 1), (5, 2), (20, 3), (60, 60), (30, 45)])
def test_continuous_against_scipy(n, m, complex_data):
    rng = np.random.default_rng(n * 100 + m + complex_data)
    A = stable(rng, n, complex_data)
    B = rhs(rng, n, m, complex_data)
    R = numroots.lyapchol(A, B)
    assert R.shape == (n, n)
    assert R.dtype == (np.complex128 if complex_data else np.float64)
    assert np.all(np.tril(R, -1) == 0)
    assert np.all(np.diag(R).real >= 0) and np.all(np.diag(R).imag == 0)
    X = R.conj().T @ R
    Q = B @ B.conj().T
    X_ref = scipy.linalg.solve_continuous_lyapunov(A, -Q)
    assert np.linalg.norm(X - X_ref) <= 1e-10 * np.linalg.norm(X_ref)
    res = np.linalg.norm(A @ X + X @ A.conj().T + Q)
    assert res <= 1e-13 * (2 * np.linalg.norm(A) * np.linalg.norm(X) + np.linalg.norm(Q))


@pytest.mark.parametrize("complex_data", [False, True])
@pytest.mark.parametrize("n,m", [(1, 1), (3, 1), (8, 2), (40, 5)])
def test_discrete_against_scipy(n, m, complex_data):
    rng = np.random.default_rng(n * 100 + m + complex_data + 7)
    A = stable(rng, n, complex_data, discrete=True)
    B = rhs(rng, n, m, complex_data)
    R = numroots.dlyapchol(A, B)
    assert R.dtype == (np.complex128 if complex_data else np.float64)
    assert np.all(np.tril(R, -1) == 0)
    X = R.conj().T @ R
    X_ref = scipy.linalg.solve_discrete_lyapunov(A, B @ B.conj().T)
    assert np.linalg.norm(X - X_ref) <= 1e-10 * np.linalg.norm(X_ref)


def test_one_dimensional_b_and_memory_order():
    rng = np.random.default_rng(5)
    A = stable(rng, 6, False)
    b = rng.standard_normal(6)
    R1 = numroots.lyapchol(A, b)
    R2 = numroots.lyapchol(np.asfortranarray(A), b.reshape(6, 1))
    R3 = numroots.lyapchol(A.T.copy().T, np.repeat(b, 2)[::2])
    np.testing.assert_array_equal(R1, R2)
    np.testing.assert_array_equal(R1, R3)


def test_cholesky_of_scipy_solution_agrees():
    rng = np.random.default_rng(11)
    A = stable(rng, 30, False)
    B = rhs(rng, 30, 30, False)
    X_ref = scipy.linalg.solve_continuous_lyapunov(A, -B @ B.T)
    L = np.linalg.cholesky((X_ref + X_ref.T) / 2)
    R = numroots.lyapchol(A, B)
    assert np.linalg.norm(R - L.T) <= 1e-8 * np.linalg.norm(R)


def test_empty():
    assert numroots.lyapchol(np.zeros((0, 0)), np.zeros((0, 2))).shape == (0, 0)
    R = numroots.lyapchol([[-1.0]], np.zeros((1, 0)))
    assert R.tolist() == [[0.0]]
