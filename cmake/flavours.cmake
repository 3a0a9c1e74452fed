# The build options, declared here and nowhere else, and what follows from them. A build is
# one choice on each of three axes:
#
#   target  native: x86_64 plug-ins (.mexa64) for the unit tests, sanitizers and benchmarks;
#           i386: 32-bit x86 plug-ins (.mexglx), the deliverable format, configured with
#           -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake. NR_FLAVOUR names it (native or i386).
#   host    the stand-in host (standin/), always; GNU Octave in addition with NR_WITH_OCTAVE
#           (octave/CMakeLists.txt builds .mex files with Octave's headers and LAPACK).
#   BLAS    NR_BLAS_FLAVOUR: the LAPACK/BLAS the stand-in host puts in the plug-ins' scope.
#
# Options:
#   NR_FORCE_GGEV   use the generalized eigenvalue drivers xGGEV even where xGEGV exist
#   NR_SANITIZE     "" | address | thread   (address includes undefined)
#   NR_BLAS_FLAVOUR reference | openblas-serial | openblas-pthread
#   NR_WITH_OCTAVE  also build and test the GNU Octave plug-ins (native target only)
#   NR_WITH_BENCH   build the benchmarks (native target only)
#   NR_DEFLATION_CROSSOVER  window order from which the deflation's reflector steps are
#                   blocked (Level-3 products); 0 never. Default: 0 with the reference BLAS
#                   (slower there at every order), 96 with OpenBLAS (measured in
#                   docs/performance.md)

option(NR_FORCE_GGEV "Use xGGEV even where xGEGV exist" OFF)
set(NR_SANITIZE "" CACHE STRING "Sanitizer: empty, address or thread")
set(NR_BLAS_FLAVOUR "reference" CACHE STRING "reference, openblas-serial or openblas-pthread")
option(NR_WITH_OCTAVE "Build and test the GNU Octave plug-ins" OFF)
option(NR_WITH_BENCH "Build the benchmarks" OFF)
set(NR_DEFLATION_CROSSOVER "" CACHE STRING
  "Window order from which the deflation is blocked (0: never; empty: the BLAS flavour's)")
if(NR_DEFLATION_CROSSOVER STREQUAL "")
  if(NR_BLAS_FLAVOUR STREQUAL "reference")
    set(NR_DEFLATION_CROSSOVER_VALUE 0)
  else()
    set(NR_DEFLATION_CROSSOVER_VALUE 96)
  endif()
elseif(NR_DEFLATION_CROSSOVER MATCHES "^[0-9]+$")
  set(NR_DEFLATION_CROSSOVER_VALUE ${NR_DEFLATION_CROSSOVER})
else()
  message(FATAL_ERROR "NR_DEFLATION_CROSSOVER must be empty or a nonnegative integer")
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(NR_FLAVOUR i386)
  set(NR_PLUGIN_SUFFIX ".mexglx")
  set(NR_MULTIARCH i386-linux-gnu)
else()
  set(NR_FLAVOUR native)
  set(NR_PLUGIN_SUFFIX ".mexa64")
  set(NR_MULTIARCH x86_64-linux-gnu)
endif()

# The LAPACK and BLAS the stand-in host binds: a directory holding liblapack.so.3 and one
# holding libblas.so.3, recorded as the run path of the further host library.
if(NR_BLAS_FLAVOUR STREQUAL "reference")
  set(NR_LAPACK_DIR /usr/lib/${NR_MULTIARCH}/lapack)
  set(NR_BLAS_DIR /usr/lib/${NR_MULTIARCH}/blas)
else()
  set(NR_LAPACK_DIR /usr/lib/${NR_MULTIARCH}/${NR_BLAS_FLAVOUR})
  set(NR_BLAS_DIR /usr/lib/${NR_MULTIARCH}/${NR_BLAS_FLAVOUR})
endif()
foreach(lib lapack:${NR_LAPACK_DIR} blas:${NR_BLAS_DIR})
  string(REPLACE ":" ";" pair "${lib}")
  list(GET pair 0 name)
  list(GET pair 1 dir)
  if(NOT EXISTS ${dir}/lib${name}.so.3)
    message(FATAL_ERROR "lib${name}.so.3 not found in ${dir} (run scripts/install-deps.sh)")
  endif()
endforeach()
set(NR_LAPACK_LIB ${NR_LAPACK_DIR}/liblapack.so.3)
set(NR_BLAS_LIB ${NR_BLAS_DIR}/libblas.so.3)
set(NR_LAPACK_DESCRIPTION "${NR_BLAS_FLAVOUR} LAPACK/BLAS (${NR_LAPACK_DIR}, ${NR_BLAS_DIR})")

# nr_probe_gegv(HAVE USE LINK-ARGUMENT...): HAVE is ON when the older generalized eigenvalue
# drivers dgegv_ and zgegv_ link with these LAPACK/BLAS arguments; USE is ON when they do and
# NR_FORCE_GGEV is off. The probe itself is scripts/probe-gegv.sh, which the Octave package's
# Makefile runs too.
function(nr_probe_gegv have use)
  execute_process(
    COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/probe-gegv.sh
            "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS}" ${ARGN}
    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripts/probe-gegv.sh failed")
  endif()
  if(answer STREQUAL "yes")
    set(${have} ON PARENT_SCOPE)
  else()
    set(${have} OFF PARENT_SCOPE)
  endif()
  if(answer STREQUAL "yes" AND NOT NR_FORCE_GGEV)
    set(${use} ON PARENT_SCOPE)
  else()
    set(${use} OFF PARENT_SCOPE)
  endif()
endfunction()
nr_probe_gegv(NR_LAPACK_HAS_DGEGV NR_USE_GEGV ${NR_LAPACK_LIB} ${NR_BLAS_LIB})
message(STATUS "target ${NR_FLAVOUR}; ${NR_LAPACK_DESCRIPTION}; xGEGV drivers: ${NR_USE_GEGV}")

if(NR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(NR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(NOT NR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "NR_SANITIZE must be empty, address or thread")
endif()
