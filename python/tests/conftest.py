"""Shared helpers of the numroots tests: exact zeros of floating-point systems (mpmath) and
the matching of two sets of zeros."""
import mpmath
import numpy as np
import pytest
from scipy.optimize import linear_sum_assignment


def exact_polynomial(A, b, c, d, dps=80):
    """Coefficients (highest power first, mpmath numbers) of
    P(s) = det(sI - A) d + c adj(sI - A) b for the floating-point data as given, exactly up
    to dps digits (Faddeev-LeVerrier in mpmath arithmetic)."""
    with mpmath.workdps(dps):
        A = np.asarray(A)
        n = A.shape[0]
        conv = lambda x: mpmath.mpc(complex(x)) if np.iscomplexobj(x) else mpmath.mpf(float(x))
        Am = mpmath.matrix(n, n)
        for i in range(n):
            for j in range(n):
                Am[i, j] = conv(A[i, j])
        bm = mpmath.matrix([conv(x) for x in np.ravel(b)])
        cm = mpmath.matrix([[conv(x) for x in np.ravel(c)]])
        dm = conv(np.ravel(d)[0])
        charpoly = [mpmath.mpf(1)]
        numer = []
        M = mpmath.eye(n)
        for k in range(1, n + 1):
            if k > 1:
                M = Am * M + charpoly[-1] * mpmath.eye(n)
            numer.append((cm * M * bm)[0, 0])
            AM = Am * M
            charpoly.append(-sum(AM[i, i] for i in range(n)) / k)
        P = [dm * charpoly[0]] + [dm * charpoly[k] + numer[k - 1] for k in range(1, n + 1)]
        return P


def exact_zeros_gain(A, b, c, d, dps=80):
    """The exact zeros (complex numpy array) and gain (leading nonzero coefficient) of P(s)."""
    with mpmath.workdps(dps):
        P = exact_polynomial(A, b, c, d, dps)
        while P and P[0] == 0:
            P = P[1:]
        if not P:
            return np.zeros(0, complex), 0.0
        k = complex(P[0])
        if len(P) == 1:
            return np.zeros(0, complex), k
        roots = mpmath.polyroots(P, maxsteps=400, extraprec=4 * dps)
        return np.array([complex(r) for r in roots]), k


def zero_errors(z, exact):
    """Matched relative errors |z - exact| / max(1, |exact|), one per zero (same counts)."""
    z = np.asarray(z, complex)
    exact = np.asarray(exact, complex)
    assert z.shape == exact.shape, f"{len(z)} zeros computed, {len(exact)} exact"
    if len(z) == 0:
        return np.zeros(0)
    cost = np.abs(z[:, None] - exact[None, :]) / np.maximum(1.0, np.abs(exact))[None, :]
    rows, cols = linear_sum_assignment(cost)
    return cost[rows, cols]


@pytest.fixture
def rng():
    return np.random.default_rng(20270101)
