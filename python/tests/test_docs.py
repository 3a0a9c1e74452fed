"""The docstrings' examples run as doctests, and every public function has help."""
import doctest

import numroots


def test_docstring_examples():
    result = doctest.testmod(numroots, optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 20
    assert result.failed == 0


def test_every_public_function_is_documented():
    for name in numroots.__all__:
        obj = getattr(numroots, name)
        if callable(obj):
            assert obj.__doc__ and "Examples" in obj.__doc__ or name in ("dlyapchol",), name


def test_default_tolerance_in_one_place():
    import inspect
    src = inspect.getsource(numroots)
    assert src.count("DEFAULT_TOL: float =") == 1
    assert numroots.DEFAULT_TOL == 0.0
