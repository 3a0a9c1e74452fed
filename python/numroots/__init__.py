"""numroots: accurate zeros and gains of state-space systems, and Cholesky factors of
Lyapunov equations, for numpy arrays.

The zeros of a single-input single-output system (A, b, c, d) are the roots, and the gain
the leading coefficient, of

    P(s) = det [[d, c], [-b, sI - A]] = det(sI - A) * (d + c (sI - A)^-1 b),

computed without forming P(s): after an exact power-of-two balancing of the state units, a
feedthrough that ``tol`` finds negligible is treated as zero and the states it hides are
deflated one at a time (otherwise the border is scaled), and the zeros come from a standard
(A - b c / d) or a generalized eigenvalue problem. It is the computation of the numroots
plug-in and of the C++ function ``numroots::systemZeros`` (numroots/zeros.hpp).

Functions:

    zeros_gain(A, B, C, D, tol=DEFAULT_TOL) -> (z, k)    one SISO system (or zeros_gain(sys))
    ss2zpk(A, B, C, D, input=0) -> (z, p, k)              drop-in for scipy.signal.ss2zpk
    lyapchol(A, B) -> R      A X + X A^H + B B^H = 0,     X = R^H R
    dlyapchol(A, B) -> R     A X A^H - X + B B^H = 0,     X = R^H R
    solve_sylvester(A, B, Q) -> X    A X + X B = Q        (scipy's argument order)
    lyap(A, Q) -> X          A X + X A^H = Q              (scipy's solve_continuous_lyapunov)
    dlyap(A, Q) -> X         A X A^H - X + Q = 0          (scipy's solve_discrete_lyapunov)

Arrays may be real or complex, of any memory order; results are real where their imaginary
parts are all zero. The computations release the GIL.

>>> import numroots
>>> z, k = numroots.zeros_gain([[-1, 0], [0, -2]], [1, 1], [1, 1], 0)  # (2s + 3)/((s+1)(s+2))
>>> z, k
(array([-1.5]), 2.0)
"""

import warnings
from typing import Any, Optional, Tuple, Union

import numpy as np

from . import _core

__all__ = ["DEFAULT_TOL", "zeros_gain", "ss2zpk", "lyapchol", "dlyapchol", "solve_sylvester",
           "lyap", "dlyap"]

#: The default tolerance of zeros_gain and ss2zpk: the Octave zerogain's default (the one
#: place that defines it in this package).
DEFAULT_TOL: float = 0.0

Number = Union[float, complex]


def _tol(tol: Optional[float]) -> float:
    return DEFAULT_TOL if tol is None else tol


def zeros_gain(A: Any, B: Any = None, C: Any = None, D: Any = None, *,
               tol: Optional[float] = None) -> Tuple[np.ndarray, Number]:
    """Zeros and gain of a single-input single-output state-space system.

    ``zeros_gain(A, B, C, D, tol=DEFAULT_TOL)`` or ``zeros_gain(sys, tol=...)`` for any object
    with attributes ``A, B, C, D`` (``scipy.signal.StateSpace``, continuous or discrete).

    Parameters
    ----------
    A : (n, n) array_like, real or complex
    B : (n,) or (n, 1) array_like, the input column
    C : (n,) or (1, n) array_like, the output row
    D : scalar or (1, 1) array_like, the feedthrough
    tol : float between 0 and 1, optional
        A feedthrough smaller than ``tol * max|B| * max|C| / (max|A| + 1)`` of the balanced
        system counts as zero, and its zero as infinite. Default ``numroots.DEFAULT_TOL``,
        0 (the Octave ``zerogain``'s default): only an exactly zero feedthrough, and one the
        deflation forms at the rounding level of its own steps, count as zero, so every zero
        the data define is kept.

    Returns
    -------
    z : (h,) ndarray
        The finite zeros, h <= n; float64 where all are real, else complex128.
    k : float or complex
        The gain: ``D + C (sI - A)^-1 B = k * prod(s - z) / prod(s - eig(A))``.

    Raises
    ------
    ValueError
        A shape that does not fit (naming the argument), a system with more than one input or
        output (use ``ss2zpk``), an infinite or NaN entry, a tol outside [0, 1].
    TypeError
        An argument that is not an array of numbers, a tol that is not a real number.
    numpy.linalg.LinAlgError
        The eigenvalue problem of the zeros did not converge.

    Examples
    --------
    >>> import numpy as np, numroots
    >>> numroots.zeros_gain([[-1, 0], [0, -2]], [1, 1], [1, 1], 0)
    (array([-1.5]), 2.0)

    A double integrator has no zeros:

    >>> numroots.zeros_gain([[0, 1], [0, 0]], [0, 1], [1, 0], 0)
    (array([], dtype=float64), 1.0)

    Complex data stay complex:

    >>> z, k = numroots.zeros_gain([[1j]], [1], [1], 1)    # (s - 1j + 1)/(s - 1j)
    >>> z, k
    (array([-1.+1.j]), 1.0)

    A zero far beyond A, to full accuracy; a tolerance that finds the feedthrough negligible
    drops it:

    >>> numroots.zeros_gain([[0]], [1], [1], 1e-17)
    (array([-1.e+17]), 1e-17)
    >>> numroots.zeros_gain([[0]], [1], [1], 1e-17, tol=1e-8)
    (array([], dtype=float64), 1.0)
    """
    if B is None and C is None and D is None:
        sys = A
        try:
            A, B, C, D = sys.A, sys.B, sys.C, sys.D
        except AttributeError:
            raise TypeError("zeros_gain takes A, B, C, D or one object with attributes A, B, C "
                            "and D (such as scipy.signal.StateSpace), not "
                            + type(sys).__name__) from None
    elif B is None or C is None or D is None:
        raise TypeError("zeros_gain takes A, B, C and D (or one system object)")
    return _core.zeros(A, B, C, D, _tol(tol))


def _numeric(x: Any, name: str) -> np.ndarray:
    try:
        a = np.asarray(x)
    except (ValueError, TypeError) as e:
        raise ValueError(f"{name} cannot be read as an array: {e}") from None
    if a.dtype.kind not in "biufc":
        raise TypeError(f"{name} must be an array of numbers, not of dtype {a.dtype}")
    return a


def _real_where_possible(v: np.ndarray) -> np.ndarray:
    if np.iscomplexobj(v) and not np.any(v.imag):
        return np.ascontiguousarray(v.real)
    return v


def ss2zpk(A: Any, B: Any, C: Any, D: Any, input: int = 0, *,
           tol: Optional[float] = None) -> Tuple[np.ndarray, np.ndarray, Any]:
    """State-space to zero-pole-gain, channel by channel: a drop-in for
    ``scipy.signal.ss2zpk``.

    Parameters
    ----------
    A : (n, n) array_like
    B : (n, p) or (n,) array_like
    C : (q, n) or (n,) array_like
    D : (q, p) array_like (a scalar for one input and one output; empty means zeros)
    input : int, optional
        The input used (column of B and D), 0 <= input < p. Default 0.
    tol : float, optional
        The tolerance of ``zeros_gain`` (default ``numroots.DEFAULT_TOL``); scipy has none.

    Returns
    -------
    z : ndarray
        One output (q = 1): the zeros, shape (h,), as scipy's. Several outputs: shape
        (q, hmax), row i the zeros of output i padded with ``inf`` (scipy 1.10 raises
        ``ValueError: Input must be a rank-1 array.`` for every system with q > 1).
    p : (n,) ndarray
        The poles, the eigenvalues of A (LAPACK xGEEV, as numpy.linalg.eigvals).
    k : numpy.float64 or numpy.complex128, or (q,) ndarray for several outputs
        The gains.

    z, p and k are float64 where their imaginary parts are all zero, complex128 otherwise.
    The zeros and gains are those of ``zeros_gain`` for each output, not the roots of a
    polynomial: no spurious zeros for systems whose numerator is of low degree.

    Raises
    ------
    ValueError, TypeError, numpy.linalg.LinAlgError
        As ``zeros_gain``; ValueError also for an input outside 0 .. p-1.

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = [[-1, 0], [0, -2]]
    >>> z, p, k = numroots.ss2zpk(A, [[1], [1]], [[1, 1]], [[0]])
    >>> z, np.sort(p), k
    (array([-1.5]), array([-2., -1.]), 2.0)

    Two outputs (one row of z each, padded with inf); the second, 1 + 1/(s + 1), keeps the
    unobservable pole -2 among its zeros, as scipy's P(s) does:

    >>> z, p, k = numroots.ss2zpk(A, [[1], [1]], [[1, 1], [1, 0]], [[0], [1]])
    >>> z
    array([[-1.5,  inf],
           [-2. , -2. ]])
    >>> k
    array([2., 1.])
    """
    A = _numeric(A, "A")
    B = _numeric(B, "B")
    C = _numeric(C, "C")
    D = _numeric(D, "D")
    if A.ndim == 0:
        A = A.reshape(1, 1)
    if A.ndim != 2 or A.shape[0] != A.shape[1]:
        raise ValueError(f"A must be a square matrix, not of shape {A.shape}")
    n = A.shape[0]
    if B.ndim < 2:  # a column
        B = B.reshape(-1, 1)
    if C.ndim < 2:  # a row
        C = C.reshape(1, -1)
    if B.ndim != 2 or B.shape[0] != n:
        raise ValueError(f"B must have {n} rows (A is {n} x {n}), not shape {B.shape}")
    if C.ndim != 2 or C.shape[1] != n:
        raise ValueError(f"C must have {n} columns (A is {n} x {n}), not shape {C.shape}")
    q, p_in = C.shape[0], B.shape[1]
    if D.size == 0:
        D = np.zeros((q, p_in), dtype=D.dtype)
    elif D.ndim < 2 and D.size == 1:
        D = D.reshape(1, 1)
    if D.shape != (q, p_in):
        raise ValueError(f"D must be of shape ({q}, {p_in}) for {q} outputs and {p_in} inputs, "
                         f"not {D.shape}")
    if isinstance(input, (bool, np.bool_)) or not isinstance(input, (int, np.integer)):
        raise TypeError("input must be an integer")
    if not 0 <= input < p_in:
        raise ValueError(f"System does not have the input specified: input={input}, "
                         f"B has {p_in} columns")
    t = _tol(tol)
    poles = _core.poles(A)  # checks A
    b = B[:, input]
    channels = [_core.zeros(A, b, C[i, :], D[i, input], t) for i in range(q)]

    if q == 1:
        z, k = channels[0]
        return z, poles, (np.complex128(k) if isinstance(k, complex) else np.float64(k))
    width = max((len(z) for z, _ in channels), default=0)
    complex_z = any(np.iscomplexobj(z) for z, _ in channels)
    zs = np.full((q, width), np.inf, dtype=complex if complex_z else float)
    for i, (z, _) in enumerate(channels):
        zs[i, :len(z)] = z
    ks = _real_where_possible(np.array([k for _, k in channels], dtype=complex))
    return zs, poles, ks


def lyapchol(A: Any, B: Any) -> np.ndarray:
    """Cholesky factor of the continuous-time Lyapunov equation.

    Returns the upper triangular R with a real nonnegative diagonal such that
    X = R^H R solves ``A X + X A^H + B B^H = 0`` (the equation and triangle of ``lyapchol``
    of Octave's control package), without forming X. A (n, n) must be stable (every eigenvalue
    with a negative real part); B is (n, m) or (n,). R is real for real data.

    Raises
    ------
    ValueError
        Shapes that do not fit, an infinite or NaN entry.
    TypeError
        An argument that is not an array of numbers.
    numpy.linalg.LinAlgError
        A not stable (an eigenvalue with Re > 0), or the operator singular (an eigenvalue on
        the imaginary axis), or the Schur reduction not converged.

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = np.array([[-1.0, 1.0], [0.0, -2.0]])
    >>> B = np.array([[1.0], [1.0]])
    >>> R = numroots.lyapchol(A, B)
    >>> bool(np.allclose(np.tril(R, -1), 0))
    True
    >>> X = R.T @ R
    >>> bool(np.allclose(A @ X + X @ A.T + B @ B.T, 0))
    True
    >>> numroots.lyapchol([[1.0]], [1.0])
    Traceback (most recent call last):
    ...
    numpy.linalg.LinAlgError: A is not stable: it has an eigenvalue with a positive real part
    """
    return _core.lyapchol(A, B)


def dlyapchol(A: Any, B: Any) -> np.ndarray:
    """Cholesky factor of the discrete-time Lyapunov (Stein) equation.

    Returns the upper triangular R with a real nonnegative diagonal such that
    X = R^H R solves ``A X A^H - X + B B^H = 0`` (as ``dlyapchol`` of Octave's control package).
    Every eigenvalue of A (n, n) must have modulus below 1; B is (n, m) or (n,). R is real
    for real data. Errors as ``lyapchol`` (an eigenvalue of modulus 1 makes the operator
    singular).

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = np.array([[0.5, 1j], [0, -0.25]])
    >>> B = np.array([1.0, 2.0])
    >>> R = numroots.dlyapchol(A, B)
    >>> X = R.conj().T @ R
    >>> bool(np.allclose(A @ X @ A.conj().T - X + np.outer(B, B), 0))
    True
    """
    return _core.dlyapchol(A, B)


def solve_sylvester(A: Any, B: Any, Q: Any, *, return_cond: bool = False) -> Any:
    """The solution X of the Sylvester equation ``A X + X B = Q``.

    The arguments and equation of ``scipy.linalg.solve_sylvester``: A (m, m), B (n, n), Q
    (m, n), real or complex; X is real for real data. Through the Schur forms of A and B
    (real ones, in real arithmetic, for real data) and a recursive (Level-3) triangular
    solver, which scales the right-hand side where the solution would overflow on the way.

    With ``return_cond=True`` the result is ``(X, cond)``: cond estimates the condition
    number ||L|| ||L^-1||_1 of the operator L(X) = A X + X B (||L|| taken as ||A||_F +
    ||B||_F) by Hager's and Higham's 1-norm estimator on the Schur forms, which costs about
    a third more time; a ``RuntimeWarning`` says when it exceeds 1/eps (4.5e15), where X
    may have no correct digit. Without it nothing is estimated (scipy's call and speed).

    Raises
    ------
    ValueError
        A or B not square, Q not m x n, an infinite or NaN entry.
    TypeError
        An argument that is not an array of numbers.
    numpy.linalg.LinAlgError
        An eigenvalue of A and one of -B that coincide to working precision (the operator is
        singular), or a solution beyond the largest double.

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = np.array([[1.0, 2.0], [0.0, 3.0]]); B = np.array([[4.0]])
    >>> X = numroots.solve_sylvester(A, B, [[1.0], [2.0]])
    >>> bool(np.allclose(A @ X + X @ B, [[1.0], [2.0]]))
    True
    """
    if not return_cond:
        return _core.solve_sylvester(A, B, Q)
    X, cond = _core.solve_sylvester(A, B, Q, True)
    if not cond <= 1.0 / np.finfo(float).eps:
        warnings.warn(f"solve_sylvester: the operator is ill-conditioned (condition estimate "
                      f"{cond:.3g} above 1/eps): X may have no correct digit",
                      RuntimeWarning, stacklevel=2)
    return X, cond


def lyap(A: Any, Q: Any) -> np.ndarray:
    """The solution X of the continuous-time Lyapunov equation ``A X + X A^H = Q``.

    The arguments and equation of ``scipy.linalg.solve_continuous_lyapunov``: A and Q (n, n),
    real or complex; A need not be stable, only no two eigenvalues may satisfy
    lambda_i + conj(lambda_j) = 0 to working precision. X is Hermitian where Q is, and real
    for real data. (Octave's ``lyap (A, Q)`` solves ``A X + X A' + Q = 0``: pass -Q.)

    Raises
    ------
    ValueError, TypeError
        As ``solve_sylvester``.
    numpy.linalg.LinAlgError
        A singular operator (an eigenvalue pair symmetric about the imaginary axis).

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = np.array([[-1.0, 1.0], [0.0, -2.0]])
    >>> X = numroots.lyap(A, -np.eye(2))
    >>> bool(np.allclose(A @ X + X @ A.T, -np.eye(2)))
    True
    """
    return _core.lyap(A, Q)


def dlyap(A: Any, Q: Any) -> np.ndarray:
    """The solution X of the discrete-time Lyapunov (Stein) equation ``A X A^H - X + Q = 0``.

    The arguments and equation of ``scipy.linalg.solve_discrete_lyapunov`` and of Octave's
    ``dlyap (A, Q)``: A and Q (n, n), real or complex; no product lambda_i*conj(lambda_j) of
    eigenvalues of A may equal 1 to working precision. X is Hermitian where Q is, and real for
    real data.

    Raises
    ------
    ValueError, TypeError
        As ``solve_sylvester``.
    numpy.linalg.LinAlgError
        A singular operator (an eigenvalue on the unit circle, or a pair with
        lambda_i*conj(lambda_j) = 1).

    Examples
    --------
    >>> import numpy as np, numroots
    >>> A = np.array([[0.5, 1.0], [0.0, -0.25j]])
    >>> X = numroots.dlyap(A, np.eye(2))
    >>> bool(np.allclose(A @ X @ A.conj().T - X + np.eye(2), 0))
    True
    """
    return _core.dlyap(A, Q)
