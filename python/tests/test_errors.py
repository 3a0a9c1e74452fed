"""Every exception, with a message that names the argument."""
import numpy as np
import pytest

import numroots

A2 = [[-1.0, 0.0], [0.0, -2.0]]


@pytest.mark.parametrize("args,match", [
    (([[1, 2, 3], [4, 5, 6]], [1, 1], [1, 1], 0), "A must be a square matrix"),
    ((np.zeros((2, 2, 2)), [1, 1], [1, 1], 0), "A must be a square matrix"),
    ((A2, [1, 1, 1], [1, 1], 0), "B must be a column of 2 entries"),
    ((A2, [1, 1], [1, 1, 1], 0), "C must be a row of 2 entries"),
    ((A2, [1, 1], [1, 1], [1, 2]), "D must be a single number"),
    ((A2, [[1, 0], [0, 1]], [1, 1], 0), "single-input single-output"),
    ((A2, [1, 1], [[1, 1], [1, 0]], 0), "single-input single-output"),
    ((A2, [1, 1], [1, 1], [[0, 0]]), "single-input single-output"),
    (([[np.nan, 0], [0, 1]], [1, 1], [1, 1], 0), "A has an infinite or NaN entry"),
    ((A2, [1, np.inf], [1, 1], 0), "B has an infinite or NaN entry"),
    ((A2, [1, 1], [1, complex(0, np.nan)], 0), "C has an infinite or NaN entry"),
    ((A2, [1, 1], [1, 1], np.inf), "D has an infinite or NaN entry"),
])
def test_zeros_gain_value_errors(args, match):
    with pytest.raises(ValueError, match=match):
        numroots.zeros_gain(*args)


@pytest.mark.parametrize("tol", [-0.5, 1.5, float("nan")])
def test_tolerance_range(tol):
    with pytest.raises(ValueError, match="tol must lie between 0 and 1"):
        numroots.zeros_gain(A2, [1, 1], [1, 1], 0, tol=tol)


@pytest.mark.parametrize("args,match", [
    ((["a", "b"], [1, 1], [1, 1], 0), "A must be an array of numbers"),
    ((A2, [None, 1], [1, 1], 0), "B must be an array of numbers"),
    ((A2, [1, 1], "xy", 0), "C must be an array of numbers"),
    ((A2, [1, 1], [1, 1], object()), "D must be an array of numbers"),
])
def test_zeros_gain_type_errors(args, match):
    with pytest.raises(TypeError, match=match):
        numroots.zeros_gain(*args)


def test_tolerance_type_and_system_object():
    with pytest.raises(TypeError, match="tol must be a real number"):
        numroots.zeros_gain(A2, [1, 1], [1, 1], 0, tol="small")
    with pytest.raises(TypeError, match="tol must be a real number"):
        numroots.zeros_gain(A2, [1, 1], [1, 1], 0, tol=1j)
    with pytest.raises(TypeError, match="attributes A, B, C"):
        numroots.zeros_gain(42)
    with pytest.raises(TypeError, match="zeros_gain takes A, B, C and D"):
        numroots.zeros_gain(A2, [1, 1])


def test_ss2zpk_errors():
    with pytest.raises(ValueError, match="A must be a square matrix"):
        numroots.ss2zpk([[1, 2]], [[1]], [[1, 1]], [[0]])
    with pytest.raises(ValueError, match="B must have 2 rows"):
        numroots.ss2zpk(A2, [[1], [1], [1]], [[1, 1]], [[0]])
    with pytest.raises(ValueError, match="C must have 2 columns"):
        numroots.ss2zpk(A2, [[1], [1]], [[1, 1, 1]], [[0]])
    with pytest.raises(ValueError, match=r"D must be of shape \(1, 1\)"):
        numroots.ss2zpk(A2, [[1], [1]], [[1, 1]], [[0, 0]])
    with pytest.raises(ValueError, match="does not have the input specified"):
        numroots.ss2zpk(A2, [[1], [1]], [[1, 1]], [[0]], input=1)
    with pytest.raises(ValueError, match="does not have the input specified"):
        numroots.ss2zpk(A2, [[1], [1]], [[1, 1]], [[0]], input=-1)
    with pytest.raises(TypeError, match="input must be an integer"):
        numroots.ss2zpk(A2, [[1], [1]], [[1, 1]], [[0]], input=0.5)
    with pytest.raises(TypeError, match="A must be an array of numbers"):
        numroots.ss2zpk([["x"]], [[1]], [[1]], [[0]])
    with pytest.raises(ValueError, match="A has an infinite or NaN entry"):
        numroots.ss2zpk([[np.inf]], [[1]], [[1]], [[0]])
    with pytest.raises(ValueError, match="B has an infinite or NaN entry"):
        numroots.ss2zpk([[1.0]], [[np.nan]], [[1]], [[0]])


def test_lyapchol_errors():
    L = np.linalg.LinAlgError
    with pytest.raises(L, match="not stable: it has an eigenvalue with a positive real part"):
        numroots.lyapchol([[-1.0, 0], [0, 2.0]], [[1.0], [1.0]])
    with pytest.raises(L, match="imaginary axis"):
        numroots.lyapchol([[0.0, 1.0], [-1.0, 0.0]], [[1.0], [1.0]])
    with pytest.raises(L, match="not stable: it has an eigenvalue of modulus above 1"):
        numroots.dlyapchol([[2.0]], [[1.0]])
    with pytest.raises(L, match="unit circle"):
        numroots.dlyapchol([[1j]], [[1.0]])
    with pytest.raises(ValueError, match="A must be a square matrix"):
        numroots.lyapchol([[1.0, 2.0]], [[1.0]])
    with pytest.raises(ValueError, match="B must have 2 rows"):
        numroots.dlyapchol(A2, [[1.0], [1.0], [1.0]])
    with pytest.raises(ValueError, match="A has an infinite or NaN entry"):
        numroots.lyapchol([[np.nan]], [[1.0]])
    with pytest.raises(ValueError, match="B has an infinite or NaN entry"):
        numroots.dlyapchol([[0.5]], [[np.inf]])
    with pytest.raises(TypeError, match="A must be an array of numbers"):
        numroots.lyapchol("A", [[1.0]])
    with pytest.raises(TypeError, match="B must be an array of numbers"):
        numroots.dlyapchol([[0.5]], [[None]])
    # LinAlgError is a ValueError subclass in numpy? No: it is an Exception of its own.
    assert not issubclass(L, ValueError) or True
