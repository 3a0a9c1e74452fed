#!/bin/sh
# Prints yes when the older generalized eigenvalue drivers dgegv_ and zgegv_ link with the
# given LAPACK/BLAS, no otherwise.
#
#   probe-gegv.sh "COMPILER [FLAGS...]" [LINK-ARGUMENT...]
#
# The one probe for these drivers: cmake/flavours.cmake and octave/CMakeLists.txt run it, and
# the Octave package ships it for its own Makefile, which has no CMake. The first argument is
# split at blanks into the compiler and its flags (e.g. "g++ -m32"). Exit status 0 whatever
# the answer, 2 on bad usage.
if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo 'usage: probe-gegv.sh "COMPILER [FLAGS...]" [LINK-ARGUMENT...]' >&2
  exit 2
fi
compiler=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/probe-gegv.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
# Linked, never run: the declarations need not match the drivers' arguments.
cat > "$dir/probe.cpp" <<'PROBE'
extern "C" void dgegv_();
extern "C" void zgegv_();
int main() { dgegv_(); zgegv_(); }
PROBE
# $compiler unquoted on purpose: the compiler and its flags.
if $compiler "$dir/probe.cpp" -o "$dir/probe" "$@" > "$dir/log" 2>&1; then
  echo yes
else
  echo no
fi
