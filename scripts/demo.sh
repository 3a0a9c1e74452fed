#!/usr/bin/env bash
# Runs numroots on the example systems in the stand-in host, with the 32-bit plug-in (the
# deliverable) and the native one, and shows zeros and gain.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

run_flavour() {
  local host=$1 plugin=$2
  echo "== $(basename "$plugin") in $(basename "$(dirname "$(dirname "$host")")")/mexhost: $("$host" --version "$plugin")"
  while IFS='|' read -r what m e tol; do
    case "$what" in ''|'#'*) continue ;; esac
    what=$(echo "$what" | sed 's/[[:space:]]*$//')
    m=$(echo "$m" | xargs); e=$(echo "$e" | xargs); tol=$(echo "$tol" | xargs)
    echo "-- $what"
    echo "   [z, k] = numroots($m, $e, $tol)"
    "$host" --nargout 2 "$plugin" "$m" "$e" "$tol" | sed 's/^out0 = /   z = /; s/^out1 = /   k = /'
  done < examples/systems.txt
}

run_flavour "$build/i386/bin/mexhost" "$build/i386/plugins/numroots.mexglx"
echo
run_flavour "$build/native/bin/mexhost" "$build/native/plugins/numroots.mexa64"
