"""numroots.ss2zpk beside scipy.signal.ss2zpk: the same arguments and return shapes and types
for one output; several outputs, where scipy 1.10 raises, row by row as zeros_gain."""
import warnings

import numpy as np
import pytest
import scipy.signal

import numroots
from conftest import zero_errors


def scipy_ss2zpk(*args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return scipy.signal.ss2zpk(*args, **kwargs)


def shape_and_kind(x):
    return np.shape(x), np.asarray(x).dtype.kind


SYSTEMS = {
    "real zeros": ([[-1.0, 0], [0, -2]], [[1.0], [1]], [[1.0, 1]], [[0.0]]),
    "complex zeros": ([[-1.0, 0], [0, -2]], [[4.0], [-5]], [[1.0, 1]], [[1.0]]),
    "lists": ([[-1, 0], [0, -2]], [[1], [1]], [[1, 1]], [[0]]),
    "feedthrough": ([[-3.0]], [[1.0]], [[2.0]], [[1.0]]),
    "two inputs": ([[-1.0, 0], [0, -2]], [[1.0, 0], [1, 1]], [[1.0, 1]], [[0.0, 0.5]]),
    "complex data": ([[-1 + 1j, 0], [0.5, -2]], [[1.0], [1j]], [[1.0, 1]], [[0.0]]),
}


@pytest.mark.parametrize("name", sorted(SYSTEMS))
def test_one_output_like_scipy(name):
    A, B, C, D = SYSTEMS[name]
    for inp in range(np.atleast_2d(np.asarray(B).T).shape[0] if np.ndim(B) == 2 else 1):
        z_sp, p_sp, k_sp = scipy_ss2zpk(A, B, C, D, input=inp)
        z, p, k = numroots.ss2zpk(A, B, C, D, input=inp)
        assert shape_and_kind(z) == shape_and_kind(z_sp)
        assert np.shape(p) == np.shape(p_sp)
        assert np.ndim(k) == 0 and isinstance(k, np.generic)
        assert np.all(zero_errors(z, z_sp) < 1e-10)
        assert np.all(zero_errors(p, p_sp) < 1e-10)
        assert abs(k - k_sp) < 1e-12 * max(1.0, abs(k_sp))
        if np.asarray(k_sp).dtype.kind == "f":
            assert isinstance(k, np.float64)


def test_several_outputs_where_scipy_raises():
    A = np.diag([-1.0, -2.0, -3.0])
    B = np.array([[1.0, 0.0], [1.0, 1.0], [1.0, 2.0]])
    C = np.array([[1.0, 1.0, 1.0], [1.0, 2.0, 3.0], [0.0, 0.0, 1.0]])
    D = np.array([[0.0, 0.0], [1.0, 0.0], [0.0, 0.0]])
    with pytest.raises(ValueError):
        scipy_ss2zpk(A, B, C, D)
    for inp in (0, 1):
        z, p, k = numroots.ss2zpk(A, B, C, D, input=inp)
        assert z.ndim == 2 and z.shape[0] == 3 and k.shape == (3,)
        assert p.shape == (3,)
        for i in range(3):
            zi, ki = numroots.zeros_gain(A, B[:, inp], C[i], D[i, inp])
            row = z[i][np.isfinite(z[i])]
            np.testing.assert_array_equal(row, zi)
            assert np.all(np.isinf(z[i][len(zi):]))
            assert k[i] == ki
            # each row agrees with scipy's SISO channel
            z_sp, _, k_sp = scipy_ss2zpk(A, B[:, [inp]], C[[i]], D[[i]][:, [inp]])
            assert np.all(zero_errors(row, z_sp) < 1e-10)
            assert abs(ki - k_sp) < 1e-12


def test_input_selects_the_column():
    A, B, C, D = SYSTEMS["two inputs"]
    z0, _, k0 = numroots.ss2zpk(A, B, C, D, input=0)
    z1, _, k1 = numroots.ss2zpk(A, B, C, D, input=1)
    assert len(z0) == 1 and abs(k0 - 2.0) < 1e-15
    assert len(z1) == 2 and abs(k1 - 0.5) < 1e-15
    # 1-D B and C (which scipy 1.10 refuses for n > 1) are a column and a row
    z, p, k = numroots.ss2zpk(A, np.asarray(B)[:, 1], [1, 1], [0.5])
    np.testing.assert_array_equal(z, z1)
    assert k == k1


def test_statespace_object_and_zeros_gain():
    sys = scipy.signal.StateSpace([[-1.0, 0], [0, -2]], [[1.0], [1]], [[1.0, 1]], [[0.0]])
    z, k = numroots.zeros_gain(sys)
    np.testing.assert_allclose(z, [-1.5], rtol=1e-15)
    assert abs(k - 2.0) < 1e-15
    z, k = numroots.zeros_gain(sys, tol=0.0)
    np.testing.assert_allclose(z, [-1.5], rtol=1e-15)
    dsys = scipy.signal.StateSpace([[0.5]], [[1.0]], [[1.0]], [[1.0]], dt=0.1)
    z, k = numroots.zeros_gain(dsys)
    np.testing.assert_allclose(z, [-0.5], rtol=1e-15)
    assert k == 1.0


def test_no_states():
    z, p, k = numroots.ss2zpk(np.zeros((0, 0)), np.zeros((0, 1)), np.zeros((1, 0)), [[2.5]])
    assert z.shape == (0,) and p.shape == (0,) and k == 2.5


def test_any_memory_order():
    rng = np.random.default_rng(7)
    A = rng.standard_normal((6, 6))
    B = rng.standard_normal((6, 1))
    C = rng.standard_normal((1, 6))
    ref = numroots.zeros_gain(A, B, C, 0.3)
    for a in (np.asfortranarray(A), A[::-1, ::-1][::-1, ::-1], np.repeat(A, 2, axis=1)[:, ::2]):
        for b in (B, B.ravel(), np.repeat(B.ravel(), 3)[::3]):
            for c in (C, C.ravel(), np.asfortranarray(C), C.ravel()[::-1][::-1]):
                z, k = numroots.zeros_gain(a, b, c, np.array([[0.3]]))
                np.testing.assert_array_equal(z, ref[0])
                assert k == ref[1]
    # integers and booleans are numbers too
    z, k = numroots.zeros_gain(np.array([[-1, 0], [0, -2]]), np.array([True, True]), [1, 1], 0)
    np.testing.assert_allclose(z, [-1.5], rtol=1e-15)


def test_same_bits_as_the_plugin_phases_on_threads():
    # the computation releases the GIL; concurrent calls give the same bits
    from concurrent.futures import ThreadPoolExecutor

    rng = np.random.default_rng(3)
    systems = [(rng.standard_normal((40, 40)), rng.standard_normal(40), rng.standard_normal(40),
                0.0) for _ in range(8)]
    serial = [numroots.zeros_gain(*s) for s in systems]
    with ThreadPoolExecutor(4) as pool:
        threaded = list(pool.map(lambda s: numroots.zeros_gain(*s), systems * 4))
    for t, (z, k) in enumerate(threaded):
        np.testing.assert_array_equal(z, serial[t % 8][0])
        assert k == serial[t % 8][1]
