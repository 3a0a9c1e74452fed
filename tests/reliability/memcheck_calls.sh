#!/usr/bin/env bash
# Valid calls through mexhost under a checker (valgrind memcheck): each must succeed (exit
# status 0: no host error, no work memory left outstanding), fill its first result slot, and
# leave the checker silent.
#
#   memcheck_calls.sh --mexhost PATH --plugins DIR --suffix SUFFIX [--wrap "CMD ..."] FILE
#
# FILE holds one call per line, '#' starting a comment line:
#   PLUGIN NARGOUT | ARG | ARG ...
# An ARG is a literal, or @sys:N:FIELD:VARIANT:SEED for a generated bordered system of N
# states (FIELD real or complex; VARIANT dense, zerod (zero feedthrough, deflation) or tinyd
# (feedthrough 1e-9, the generalized eigenvalue problem)).
# Exit status: 0 every call passed; 1 some call failed; 2 bad usage.
set -u

mexhost="" plugins="" suffix="" wrap="" file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --mexhost) mexhost="$2"; shift 2 ;;
    --plugins) plugins="$2"; shift 2 ;;
    --suffix) suffix="$2"; shift 2 ;;
    --wrap) wrap="$2"; shift 2 ;;
    -*) echo "memcheck_calls: unknown option $1" >&2; exit 2 ;;
    *) file="$1"; shift ;;
  esac
done
[ -x "$mexhost" ] && [ -d "$plugins" ] && [ -r "$file" ] || {
  echo "usage: memcheck_calls.sh --mexhost PATH --plugins DIR --suffix SUFFIX [--wrap CMD] FILE" >&2
  exit 2
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/memcheck_calls.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
read -r -a wrapcmd <<< "$wrap"

# generate N FIELD VARIANT SEED: the literal of a (N+1)x(N+1) system, entries in [-1, 1).
generate() {
  awk -v n="$1" -v field="$2" -v variant="$3" -v seed="$4" 'BEGIN {
    x = seed
    printf "["
    for (i = 0; i <= n; i++) {
      if (i > 0) printf ";"
      for (j = 0; j <= n; j++) {
        x = (x * 1103515245 + 12345) % 2147483648; re = x / 1073741824 - 1
        x = (x * 1103515245 + 12345) % 2147483648; im = x / 1073741824 - 1
        if (i == 0 && j == 0 && variant == "zerod") { re = 0; im = 0 }
        if (i == 0 && j == 0 && variant == "tinyd") { re = re * 1e-9; im = im * 1e-9 }
        if (field == "complex") printf " %.17g%+.17gi", re, im; else printf " %.17g", re
      }
    }
    printf "]\n"
  }'
}

passed=0 failed=0 k=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in ''|'#'*) continue ;; esac
  k=$((k + 1))
  head="${line%%|*}"
  read -r plugin nargout <<< "$head"
  args=()
  if [ "$head" != "$line" ]; then
    IFS='|' read -r -a parts <<< "${line#*|}"
    for p in "${parts[@]}"; do
      p="${p#"${p%%[![:space:]]*}"}"; p="${p%"${p##*[![:space:]]}"}"
      if [[ "$p" == @sys:* ]]; then
        IFS=':' read -r _ n fieldv variant seed <<< "$p"
        generate "$n" "$fieldv" "$variant" "$seed" > "$tmp/arg$k.${#args[@]}"
        p="@$tmp/arg$k.${#args[@]}"
      fi
      args+=("$p")
    done
  fi
  "${wrapcmd[@]}" "$mexhost" --nargout "$nargout" "$plugins/$plugin$suffix" "${args[@]}" \
    > "$tmp/out" 2> "$tmp/err"
  rc=$?
  want_out=1
  [ "$plugin" = "schurgate" ] && want_out=0
  if [ $rc -eq 0 ] && [ ! -s "$tmp/err" ] && { [ $want_out -eq 0 ] || grep -q '^out0 = ' "$tmp/out"; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL (exit status $rc): $line"
    sed 's/^/  /' "$tmp/err" | head -n 40
  fi
done < "$file"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]
