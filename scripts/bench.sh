#!/usr/bin/env bash
# Builds the benchmark flavours, runs every benchmark and writes the performance report:
# docs/performance.md (tables, fitted exponents, goal verdicts) and docs/performance-*.png.
#
# Usage: scripts/bench.sh [--quick] [--solvers-only] [--jobs N] [--build-root DIR] [--prefix P]
#                         [--results DIR]
#   --quick       n <= 100 only (solvers: n <= 200), no 1000 and no OpenBLAS thread runs
#                 (minutes, for trying out)
#   --solvers-only  only the Level-3 solvers' benchmark (solvers_bench) in each flavour and its
#                 block of the report (docs/performance.md's "solvers" block and
#                 docs/performance-solvers.png)
#   --skip-solvers  everything but the solvers' benchmark (its block is left as it is)
#   --jobs N      parallel build jobs (default 2)
#   --build-root  where the build directories go (default build); they are named
#                 <prefix><flavour>, prefix default "bench-"
#   --results     where the raw results go (default <build-root>/<prefix>results)
#   --no-report   run and keep the raw results, but leave docs/ alone
#
# Needs: cmake, g++, libbenchmark-dev, LAPACK/BLAS (reference and OpenBLAS), libslicot-dev,
# octave with the control package, valgrind, gnuplot, python3 (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=0
solvers_only=0
skip_solvers=0
jobs=2
build_root=$root/build
prefix=bench-
results=
report=1
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --solvers-only) solvers_only=1 ;;
    --skip-solvers) skip_solvers=1 ;;
    --jobs) jobs=$2; shift ;;
    --build-root) build_root=$2; shift ;;
    --prefix) prefix=$2; shift ;;
    --results) results=$2; shift ;;
    --no-report) report=0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$results" ] || results=$build_root/${prefix}results
mkdir -p "$results" "$build_root"

flavours=(reference openblas-serial openblas-pthread)
sizes=2,5,20,100,300,1000
octave_sizes="[2 5 20 100 300 1000]"
if [ $quick -eq 1 ]; then
  flavours=(reference openblas-serial)
  sizes=2,5,20,100
  octave_sizes="[2 5 20 100]"
fi

log() { printf '[bench %s] %s\n' "$(date +%H:%M:%S)" "$*"; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# configure DIR ARGS...: configures once, again only when the arguments change.
configure() {
  local dir=$1; shift
  local stamp="$*"
  if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$dir/.bench-args" 2>/dev/null)" != "$stamp" ]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE "$@" > "$dir.configure.log" 2>&1 \
      || { cat "$dir.configure.log"; exit 1; }
    echo "$stamp" > "$dir/.bench-args"
  fi
}

# 1. Builds: one per LAPACK/BLAS flavour, and the Octave plug-in.
for f in "${flavours[@]}"; do
  dir=$build_root/${prefix}$f
  log "build $f in $dir"
  configure "$dir" -DNR_WITH_BENCH=ON -DNR_BLAS_FLAVOUR=$f
  targets="numroots_bench kernels_bench solvers_bench"
  [ $solvers_only -eq 1 ] && targets=solvers_bench
  cmake --build "$dir" -j "$jobs" --target $targets > "$dir.build.log" 2>&1 \
    || { tail -40 "$dir.build.log"; exit 1; }
done

TIMEFORMAT='%R s wall, %U s user, %S s system'
isolated() {  # isolated NAME BINARY ARGS...: results/NAME.json and results/NAME.txt
  local name=$1; shift
  rm -f "$results/$name.txt"
  { time python3 "$root/bench/run_isolated.py" --out "$results/$name.json" \
      --log "$results/$name.txt" -- "$@" ; } 2>> "$results/times.txt"
  grep '^run_isolated.py: ' "$results/$name.txt" | sed 's/^/  /' || true
}

# The Level-3 solvers and the front ends beside their peers (LAPACK, SLICOT), every flavour.
solvers() {
  local sfilter=.
  [ $quick -eq 1 ] && sfilter='/(50|100|200)/'
  local runs=()
  for f in "${flavours[@]}"; do
    log "solvers_bench ($f), load $(loadavg)"
    isolated solvers-$f "$build_root/${prefix}$f/bin/solvers_bench" --benchmark_filter="$sfilter"
    echo "solvers_bench $f: $(tail -1 "$results/times.txt")" >> "$results/solvers-machine.txt"
    runs+=(--run "$(flavour_label "$f")=$results/solvers-$f.json")
  done
  if [ $report -eq 1 ]; then
    log "solvers report"
    python3 "$root/bench/solvers_report.py" "${runs[@]}" --doc "$root/docs/performance.md" \
      --plot "$root/docs/performance-solvers.png" \
      --note "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), load at the end $(loadavg); one process per row."
  fi
}
flavour_label() {
  case "$1" in
    reference) echo "reference LAPACK and BLAS" ;;
    openblas-serial) echo "OpenBLAS, serial" ;;
    openblas-pthread) echo "OpenBLAS, threads" ;;
    *) echo "$1" ;;
  esac
}
if [ $solvers_only -eq 1 ]; then
  : > "$results/solvers-machine.txt"
  solvers
  log "done; raw results in $results"
  exit 0
fi

octdir=$build_root/${prefix}octave
log "build the Octave plug-in in $octdir"
configure "$octdir" -DNR_WITH_OCTAVE=ON
cmake --build "$octdir" -j "$jobs" --target numroots_octave > "$octdir.build.log" 2>&1 \
  || { tail -40 "$octdir.build.log"; exit 1; }

# 2. The machine.
{
  echo "date:        $(date -u '+%Y-%m-%d %H:%M UTC')"
  lscpu | grep -E '^(Model name|CPU\(s\)|Thread|Core|Socket|L1d|L2|L3|Hypervisor|CPU max MHz)' \
    | sed -E 's/ +/ /g'
  echo "memory:      $(free -g | awk '/^Mem:/ {print $2 " GiB"}')"
  echo "kernel:      $(uname -r)"
  echo "compiler:    $(g++ --version | head -1), CMAKE_BUILD_TYPE=RelWithDebInfo (-O2 -g)"
  echo "octave:      $(octave-cli --version | head -1)"
  echo "load before: $(loadavg)"
} > "$results/machine.txt"

# 3. The C++ benchmarks, flavour by flavour. Every benchmark runs in a process of its own
# (bench/run_isolated.py): a peer library that crashes on some data (Debian 12's OpenBLAS
# 0.3.21 faults in its complex dot kernel inside ztrsyl) loses only its own row, which the
# report shows as "crashed (SIGSEGV)".
for f in "${flavours[@]}"; do
  bin=$build_root/${prefix}$f/bin
  log "numroots_bench ($f), load $(loadavg)"
  # xGGEV3 at n = 1000 only where it is fast enough to be worth the minute
  ggev3=1000
  [ "$f" = reference ] && ggev3=300
  isolated numroots-$f "$bin/numroots_bench" --sizes=$sizes --ggev3-max=$ggev3
  echo "numroots_bench $f: $(tail -1 "$results/times.txt")" >> "$results/machine.txt"
  log "kernels_bench ($f), load $(loadavg)"
  kfilter=.
  [ $quick -eq 1 ] && kfilter='/(50|200)/'
  isolated kernels-$f "$bin/kernels_bench" --benchmark_filter="$kfilter"
  echo "kernels_bench $f: $(tail -1 "$results/times.txt")" >> "$results/machine.txt"
done
if [ $quick -eq 0 ]; then
  # The threaded OpenBLAS once more with one thread, where it matters: small and middle n.
  bin=$build_root/${prefix}openblas-pthread/bin
  log "numroots_bench (openblas-pthread, 1 thread), load $(loadavg)"
  OPENBLAS_NUM_THREADS=1 isolated numroots-openblas-pthread-1thread "$bin/numroots_bench" \
    --sizes=5,20,100,300 --benchmark_filter='^pair/.*/(standard|generalized)/'
  echo "numroots_bench openblas-pthread, 1 thread: $(tail -1 "$results/times.txt")" \
    >> "$results/machine.txt"
fi

if [ $skip_solvers -eq 0 ]; then
  : > "$results/solvers-machine.txt"
  solvers
  cat "$results/solvers-machine.txt" >> "$results/machine.txt"
fi

# 4. Instruction counts, reference flavour.
log "callgrind, load $(loadavg)"
rm -rf "$results/callgrind"
mkdir -p "$results/callgrind"
valgrind --tool=callgrind --instr-atstart=no \
  --callgrind-out-file="$results/callgrind/cg.out" \
  "$build_root/${prefix}reference/bin/numroots_bench" --count --sizes=2,20,100 \
  > "$results/callgrind/count.txt" 2> "$results/callgrind/valgrind.log" \
  || log "callgrind run failed (status $?), see $results/callgrind/valgrind.log"

# 5. Octave: numroots against the control package and eig, one process.
log "octave_bench, load $(loadavg)"
{ time octave-cli --no-gui --norc --no-history --eval \
    "addpath('$octdir/octave/mex'); addpath('$root/bench'); \
     octave_bench('$results/octave.csv', $octave_sizes);" \
    > "$results/octave.txt" 2>&1 ; } 2>> "$results/times.txt" \
  || log "octave_bench failed (status $?), see $results/octave.txt"
echo "octave_bench: $(tail -1 "$results/times.txt")" >> "$results/machine.txt"
echo "load after:  $(loadavg)" >> "$results/machine.txt"

# 6. The report.
if [ $report -eq 1 ]; then
  log "report"
  python3 "$root/bench/analyse.py" --results "$results" --doc "$root/docs/performance.md" \
    --plots "$root/docs"
fi
log "done; raw results in $results"
