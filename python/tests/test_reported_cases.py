"""The reported cases: where scipy.signal.ss2zpk, which goes through polynomial coefficients,
gets the zeros wrong, numroots gets them right, checked against exact answers."""
import warnings

import numpy as np
import pytest
import scipy.signal

import numroots
from conftest import exact_zeros_gain, zero_errors


def scipy_ss2zpk(*args):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return scipy.signal.ss2zpk(*args)


def test_diagonal_system_of_20_states():
    # G(s) = sum 1/(s - 1/k), k = 1..20: the 19 zeros are real, one between each two poles.
    n = 20
    A = np.diag(1.0 / np.arange(1, n + 1))
    B = np.ones((n, 1))
    C = np.ones((1, n))
    D = np.zeros((1, 1))
    exact, k_exact = exact_zeros_gain(A, B, C, D, dps=120)
    assert np.max(np.abs(exact.imag)) < 1e-30
    z_sp, _, _ = scipy_ss2zpk(A, B, C, D)
    assert np.iscomplexobj(z_sp) and np.max(np.abs(z_sp.imag)) > 1e-4  # scattered complex zeros
    z, p, k = numroots.ss2zpk(A, B, C, D)
    assert z.dtype == np.float64 and z.shape == (19,)
    assert np.max(zero_errors(z, exact)) < 1e-12
    assert max(zero_errors(z_sp, exact)) > 1e-4
    assert abs(k - k_exact.real) < 1e-13 * abs(k_exact)
    # each zero between two poles
    zs, ps = np.sort(z), np.sort(p)
    assert np.all((ps[:-1] < zs) & (zs < ps[1:]))


# A double integrator 1/s^2 in state coordinates T: scipy finds a zero near -8e13 (numerator
# coefficients at the rounding level that it takes for real ones).
T = np.array([[0.7981723075978052, -0.5517314171911221],
              [0.5236229236448857, -0.3870270149195225]])


def test_double_integrator():
    A0 = np.array([[0.0, 1.0], [0.0, 0.0]])
    A = T @ A0 @ np.linalg.inv(T)
    B = T @ np.array([[0.0], [1.0]])
    C = np.array([[1.0, 0.0]]) @ np.linalg.inv(T)
    D = np.zeros((1, 1))
    z_sp, _, k_sp = scipy_ss2zpk(A, B, C, D)
    assert len(z_sp) == 1 and abs(z_sp[0]) > 1e12  # spurious
    z, p, k = numroots.ss2zpk(A, B, C, D)
    assert z.shape == (0,)
    assert abs(k - 1.0) < 1e-12
    assert np.max(np.abs(p)) < 1e-6  # a double pole at 0, perturbed by sqrt(rounding)
    # the plain realization too
    z, p, k = numroots.ss2zpk(A0, [[0], [1]], [[1, 0]], [[0]])
    assert z.shape == (0,) and k == 1.0


def test_dc_motor_with_small_inductance():
    # J w' = -b w + K i, L i' = -R i - K w + V, output w: G = K/((Js + b)(Ls + R) + K^2),
    # no zeros, gain K/(J L), for L = 1e-7 H.
    J, b, K, R, L = 0.01, 0.1, 0.01, 1.0, 1e-7
    A = np.array([[-b / J, K / J], [-K / L, -R / L]])
    B = np.array([[0.0], [1.0 / L]])
    C = np.array([[1.0, 0.0]])
    D = np.zeros((1, 1))
    exact, k_exact = exact_zeros_gain(A, B, C, D)
    assert len(exact) == 0
    z, p, k = numroots.ss2zpk(A, B, C, D)
    assert z.shape == (0,)
    assert abs(k - k_exact.real) <= 1e-14 * abs(k_exact)
    z_sp, _, k_sp = scipy_ss2zpk(A, B, C, D)
    assert abs(k_sp - k_exact.real) > 1e-12 * abs(k_exact)  # scipy's gain off in the 10th digit
    # With the velocity and the current measured, G = (Js + b)/(...) * K... : output i
    C2 = np.array([[0.0, 1.0]])  # i/V = (Js + b)/((Js + b)(Ls + R) + K^2): zero -b/J
    z, p, k = numroots.ss2zpk(A, B, C2, D)
    assert np.max(zero_errors(z, [-b / J])) < 1e-13
    assert abs(k - 1 / L) < 1e-14 / L


def test_complex_system():
    # A complex system: scipy's polynomial path loses the imaginary parts of D, or errs;
    # numroots takes complex data as they are.
    A = np.array([[-1 + 2j, 1.0], [0.5j, -3j]])
    B = np.array([[1.0], [1j]])
    C = np.array([[1.0, 2.0 - 1j]])
    D = np.array([[0.5j]])
    exact, k_exact = exact_zeros_gain(A, B, C, D)
    z, p, k = numroots.ss2zpk(A, B, C, D)
    assert z.shape == (2,)
    assert np.max(zero_errors(z, exact)) < 1e-13
    assert abs(k - k_exact) < 1e-14
    np.testing.assert_allclose(np.sort_complex(p), np.sort_complex(np.linalg.eigvals(A)))
    z2, k2 = numroots.zeros_gain(A, B, C, D)
    np.testing.assert_array_equal(z, z2)


def test_complex_system_through_a_statespace_object():
    # A complex system whose real part has other zeros: the real part of A alone gives the
    # zero -1, the system -1 + 1j; numroots takes the complex data of a scipy StateSpace as
    # they are (a tool that casts to real, as python tools commonly do, returns -1).
    A = np.array([[1j]])
    sys = scipy.signal.StateSpace(A, [[1.0]], [[1.0]], [[1.0]])
    exact, k_exact = exact_zeros_gain(A, [1], [1], [1])
    z, k = numroots.zeros_gain(sys)
    assert z.dtype == np.complex128 and z[0] == -1 + 1j and k == 1.0
    assert np.max(zero_errors(z, exact)) == 0
    z_real, _ = numroots.zeros_gain(A.real, [1], [1], 1)
    assert z_real[0] == -1.0


def test_complex_system_of_order_six_against_exact(rng):
    n = 6
    A = rng.standard_normal((n, n)) + 1j * rng.standard_normal((n, n))
    B = rng.standard_normal((n, 1)) + 1j * rng.standard_normal((n, 1))
    C = rng.standard_normal((1, n)) + 1j * rng.standard_normal((1, n))
    D = np.zeros((1, 1))
    exact, k_exact = exact_zeros_gain(A, B, C, D)
    z, p, k = numroots.ss2zpk(A, B, C, D)
    assert np.max(zero_errors(z, exact)) < 1e-11
    assert abs(k - k_exact) < 1e-13 * abs(k_exact)
    z_sp, _, _ = scipy_ss2zpk(A, B, C, D)
    # scipy is near here too, but less accurate
    assert np.max(zero_errors(z_sp, exact)) < 1e-6
