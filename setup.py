"""Build of the numroots Python package (metadata in pyproject.toml).

The extension numroots._core is compiled from the library's own sources: the lists of
cmake/sources.cmake (support, kernels, solvers), every numroots/*.cpp but the plug-in's
gateway, host/utility.cpp in place of the host's utility library, and python/src/core.cpp.
It links LAPACK and BLAS (liblapack-dev, libblas-dev), and uses the older generalized
eigenvalue drivers where scripts/probe-gegv.sh finds them, as the CMake builds do.
"""
import glob
import os
import re
import shlex
import subprocess

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

ROOT = os.path.dirname(os.path.abspath(__file__))


def rel(path):
    return os.path.relpath(os.path.join(ROOT, path), ROOT)


def cmake_list(name):
    """The files of set(NAME ...) in cmake/sources.cmake."""
    with open(os.path.join(ROOT, "cmake", "sources.cmake")) as f:
        text = f.read()
    match = re.search(r"set\(" + name + r"\s+([^)]*)\)", text)
    if match is None:
        raise RuntimeError("cmake/sources.cmake has no list " + name)
    return match.group(1).split()


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(numroots VERSION (\S+)", f.read()).group(1)


def have_gegv(libraries):
    compiler = os.environ.get("CXX", "c++")
    probe = os.path.join(ROOT, "scripts", "probe-gegv.sh")
    out = subprocess.run(["sh", probe, compiler] + ["-l" + l for l in libraries],
                         check=True, capture_output=True, text=True).stdout.strip()
    return out == "yes"


libraries = shlex.split(os.environ.get("NUMROOTS_LAPACK", "lapack blas"))
sources = (cmake_list("NR_SUPPORT_CORE_SOURCES") + cmake_list("NR_KERNEL_SOURCES")
           + cmake_list("NR_SOLVER_SOURCES")
           + sorted(rel(p) for p in glob.glob(os.path.join(ROOT, "numroots", "*.cpp"))
                    if os.path.basename(p) != "gateway.cpp")
           + ["host/utility.cpp", "python/src/core.cpp"])
macros = [("NR_USE_GEGV", None)] if have_gegv(libraries) else []
# Any header change rebuilds the extension (setuptools then compiles every source again).
headers = sorted(rel(p) for d in ("host", "lapack", "support", "kernels", "solvers", "numroots")
                 for p in glob.glob(os.path.join(ROOT, d, "*.hpp")))

ParallelCompile("NUMROOTS_BUILD_JOBS").install()

setup(
    version=project_version(),
    ext_modules=[
        Pybind11Extension(
            "numroots._core",
            sources,
            include_dirs=[ROOT],
            define_macros=macros,
            libraries=libraries,
            depends=headers + ["cmake/sources.cmake"],
            cxx_std=17,
            extra_compile_args=["-O2"],
        )
    ],
    options={"build": {"build_base": "build/python"}},
)
