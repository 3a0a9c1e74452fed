#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing.
# Usage: scripts/install-deps.sh [base|i386|octave|blas|bench|python|all]...   (default: all)
set -euo pipefail

want=("$@")
[ ${#want[@]} -eq 0 ] && want=(all)

base=(cmake make g++ gfortran pkg-config binutils libgtest-dev libbenchmark-dev python3-mpmath
      liblapack-dev libblas-dev libslicot-dev valgrind clang clang-format libclang-rt-14-dev)
i386=(g++-multilib liblapack-dev:i386 libblas-dev:i386 libgfortran5:i386 libc6-dbg:i386)
# The Octave flavour alone: its CMake build (which also builds the native library and the
# stand-in host against the reference LAPACK/BLAS), Octave, mkoctfile and the control package.
octave=(cmake make g++ liblapack-dev libblas-dev octave liboctave-dev octave-control)
blas=(libopenblas0-serial libopenblas0-pthread)
bench=(libslicot-dev gnuplot-nox python3 "${blas[@]}")
# The Python package (pyproject.toml, setup.py): a venv of Debian's python3 with its numpy and
# scipy, the offline build (setuptools, pybind11, a C++ compiler, LAPACK/BLAS) and the tests.
python=(python3 python3-dev python3-venv python3-pip python3-setuptools python3-wheel g++
        liblapack-dev libblas-dev python3-numpy python3-scipy python3-pybind11 pybind11-dev
        python3-pytest python3-mpmath)

pkgs=()
for w in "${want[@]}"; do
  case "$w" in
    base) pkgs+=("${base[@]}") ;;
    i386) pkgs+=("${i386[@]}") ;;
    octave) pkgs+=("${octave[@]}") ;;
    blas) pkgs+=("${blas[@]}") ;;
    bench) pkgs+=("${bench[@]}") ;;
    python) pkgs+=("${python[@]}") ;;
    all) pkgs+=("${base[@]}" "${i386[@]}" "${octave[@]}" "${bench[@]}" "${python[@]}") ;;
    *) echo "install-deps: unknown group '$w'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
