#!/usr/bin/env bash
# Installs a build tree to a fresh prefix and builds the examples against it out of the tree,
# once through find_package(numroots CONFIG) and once through pkg-config numroots-kernels,
# then runs them (own_names_example has global names of its own beside the library's: it shows
# that the library keeps out of them). Exits nonzero on the first failure.
#
#   check-installed.sh --build-dir DIR --work-dir DIR --libdir LIBDIR --cxx CXX
#                      [--cxx-flags FLAGS] [--toolchain FILE]
set -euo pipefail

build_dir= work_dir= libdir=lib cxx=c++ cxx_flags= toolchain=
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2 ;;
    --work-dir) work_dir=$2 ;;
    --libdir) libdir=$2 ;;
    --cxx) cxx=$2 ;;
    --cxx-flags) cxx_flags=$2 ;;
    --toolchain) toolchain=$2 ;;
    *) echo "check-installed.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$build_dir" ] && [ -n "$work_dir" ] || { echo "check-installed.sh: --build-dir and --work-dir are required" >&2; exit 2; }

examples=$(cd "$(dirname "$0")" && pwd)
prefix=$work_dir/prefix
rm -rf "$work_dir"
mkdir -p "$work_dir"

echo "== install to $prefix"
cmake --install "$build_dir" --prefix "$prefix" --component kernels
for f in include/numroots/kernels.hpp include/numroots/cplx.hpp include/numroots/solvers.hpp \
         include/numroots/zeros.hpp \
         "$libdir/libnumroots-kernels.a" \
         "$libdir/cmake/numroots/numroots-config.cmake" "$libdir/pkgconfig/numroots-kernels.pc"; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done

echo "== archive symbols"
# Every strong symbol the archive defines lies in namespace numroots (mangled _ZN8numroots...),
# so none can collide with a consumer's global names. Names that begin with two underscores
# belong to the compiler (the i386 build's __x86.get_pc_thunk.* helpers) and are left aside.
outside=$(nm -g --defined-only "$prefix/$libdir/libnumroots-kernels.a" |
          awk 'NF == 3 && $2 ~ /^[TDBR]$/ && $3 !~ /^(_ZN8numroots|__)/ { print $3 }')
[ -z "$outside" ] || { echo "global symbols outside namespace numroots:" $outside >&2; exit 1; }
nm -gC --defined-only "$prefix/$libdir/libnumroots-kernels.a" | awk 'NF >= 3 && $2 == "T" { $1 = ""; print }'

echo "== find_package(numroots CONFIG)"
cmake_args=(-S "$examples" -B "$work_dir/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release)
[ -n "$toolchain" ] && cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake "${cmake_args[@]}" > "$work_dir/cmake-configure.log" || { cat "$work_dir/cmake-configure.log"; exit 1; }
cmake --build "$work_dir/cmake" -j 2
for example in lyapunov_example sylvester_example own_names_example front_ends_example zeros_example; do "$work_dir/cmake/$example"; done

echo "== pkg-config numroots-kernels"
flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs numroots-kernels)
echo "flags: $flags"
mkdir -p "$work_dir/pkg-config"
for example in lyapunov_example sylvester_example own_names_example front_ends_example zeros_example; do
  # shellcheck disable=SC2086
  $cxx $cxx_flags -std=c++17 -O2 "$examples/$example.cpp" -o "$work_dir/pkg-config/$example" $flags
  "$work_dir/pkg-config/$example"
done
# A static link through pkg-config --static (Libs.private: the Fortran run-time of a static
# LAPACK), where this tool chain links LAPACK, BLAS and that run-time statically at all (a
# 32-bit one may have the first two archives without the others): a probe that links them
# into an empty program decides.
printf 'int main() { return 0; }\n' > "$work_dir/static_probe.cpp"
if $cxx $cxx_flags -static "$work_dir/static_probe.cpp" -o "$work_dir/static_probe" \
     -llapack -lblas -lgfortran -lquadmath -lpthread -lm 2>/dev/null; then
  static_flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --static --cflags --libs numroots-kernels)
  echo "static flags: $static_flags"
  # shellcheck disable=SC2086
  $cxx $cxx_flags -std=c++17 -O2 -static "$examples/front_ends_example.cpp" \
    -o "$work_dir/pkg-config/front_ends_example_static" $static_flags
  "$work_dir/pkg-config/front_ends_example_static"
else
  echo "(no static LAPACK, BLAS and Fortran run-time for this compiler: the static link is not tried)"
fi
echo "== installed library: all consumers ran"
