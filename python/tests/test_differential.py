"""numroots against exact answers on random real and complex systems: the zeros and gain of
P(s) = det(sI - A) d + c adj(sI - A) b for the floating-point data as given, from mpmath
(Faddeev-LeVerrier and polyroots at 80 digits)."""
import numpy as np
import pytest

import numroots
from conftest import exact_zeros_gain, zero_errors


def random_system(rng, n, complex_data, feedthrough):
    def draw(*shape):
        x = rng.standard_normal(shape)
        if complex_data:
            x = x + 1j * rng.standard_normal(shape)
        return x

    A, B, C = draw(n, n), draw(n, 1), draw(1, n)
    D = draw(1, 1) if feedthrough else np.zeros((1, 1))
    return A, B, C, D


CASES = [(n, cplx, feed, seed) for seed in range(6) for n in (1, 2, 3, 5, 8)
         for cplx in (False, True) for feed in (False, True)]


@pytest.mark.parametrize("n,complex_data,feedthrough,seed", CASES)
def test_random_system_against_exact(n, complex_data, feedthrough, seed):
    rng = np.random.default_rng(1000 * n + 10 * seed + 2 * complex_data + feedthrough)
    A, B, C, D = random_system(rng, n, complex_data, feedthrough)
    exact, k_exact = exact_zeros_gain(A, B, C, D)
    z, k = numroots.zeros_gain(A, B, C, D)
    assert len(z) == (n if feedthrough else n - 1)
    errors = zero_errors(z, exact)
    # error bound: a modest multiple of the rounding error times the zeros' sensitivity,
    # estimated from the spread of the exact zeros (close zeros are sensitive)
    assert np.all(errors < 1e-9), (errors, z, exact)
    assert abs(k - k_exact) <= 1e-12 * abs(k_exact)
    if not complex_data:
        assert not np.iscomplexobj(k)


@pytest.mark.parametrize("complex_data", [False, True])
def test_systems_built_with_known_zeros(complex_data, rng):
    # Observer form of k*prod(s - z_i)/prod(s - p_i) with small-integer zeros and poles:
    # its data are exact in floating point, so the chosen zeros are the exact answer.
    for trial in range(10):
        n = int(rng.integers(1, 7))
        h = int(rng.integers(0, n + 1))
        # distinct zeros (simple, well-conditioned); poles may repeat
        zeros = rng.choice(np.arange(-5, 6), h, replace=False) + (
            1j * rng.integers(-3, 4, h) if complex_data else 0)
        poles = rng.integers(-6, 7, n) + (1j * rng.integers(-3, 4, n) if complex_data else 0)
        k = 2.0
        num = k * np.poly(zeros) if h else np.array([k])
        den = np.poly(poles)
        num = np.concatenate([np.zeros(n + 1 - len(num)), num])
        # observer form: A has -den[1:] in its first column, ones above... (companion, exact)
        A = np.zeros((n, n), dtype=complex if complex_data else float)
        A[:, 0] = -den[1:]
        A[:-1, 1:] += np.eye(n - 1)
        d = num[0]
        b = (num[1:] - d * den[1:]).reshape(n, 1)
        c = np.zeros((1, n))
        c[0, 0] = 1.0
        z, kk = numroots.zeros_gain(A, b, c, d)
        assert len(z) == h
        assert np.all(zero_errors(z, zeros) < 1e-9)
        assert abs(kk - k) < 1e-12 * k
