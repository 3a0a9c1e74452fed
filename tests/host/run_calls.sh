#!/usr/bin/env bash
# Runs the cases of a call table through mexhost and compares exit status, stdout and stderr.
#
#   run_calls.sh --mexhost PATH --plugin PATH [--flavour F] [--case NAME] TABLE
#   run_calls.sh --list [--flavour F] TABLE        names of the cases that run in flavour F
#
# A table holds cases; '#' starts a comment line, blank lines are ignored. A case starts with
# "== NAME" (letters, digits, '-', '_', '.') and has, one per line:
#   nargout N      call with --nargout N (without it mexhost asks for one result)
#   version        run "mexhost --version PLUGIN" instead of a call
#   options A | B  further mexhost options, placed before the plug-in
#   args A | B     the call's arguments, literals split at '|' (no args line: none)
#   status N       the expected exit status (default 0)
#   stdout TEXT    the next expected stdout line (none: stdout must be empty)
#   stdout-file F  the next expected stdout lines: those of file F, beside the table
#   stderr TEXT    the next expected stderr line (none: stderr must be empty)
#   flavour F      the case runs only in flavour F (native or i386)
#   nowrap         the case never runs under NR_WRAP (too large for a checker)
#   skip-if TEXT   the case is reported skipped when stderr's first line is TEXT
#   plugin NAME    pass NAME as the plug-in instead of the --plugin file
#   plugin-by-name run in the plug-in's folder and pass its bare file name
# A, B are trimmed of blanks; TEXT is everything after the key and one blank, verbatim. Cases
# run in the table's folder (except plugin-by-name), so @FILE arguments name files beside
# the table.
#
# NR_WRAP, when set, is a command that every call runs under, for example
#   NR_WRAP="valgrind --error-exitcode=9 -q"
#
# Exit status: 0 every selected case passed; 1 a case failed or the table is malformed;
# 77 every selected case was skipped; 2 bad usage.
set -u

mexhost="" plugin="" flavour="" only="" list=0 table=""
while [ $# -gt 0 ]; do
  case "$1" in
    --mexhost) mexhost="$2"; shift 2 ;;
    --plugin) plugin="$2"; shift 2 ;;
    --flavour) flavour="$2"; shift 2 ;;
    --case) only="$2"; shift 2 ;;
    --list) list=1; shift ;;
    -*) echo "run_calls: unknown option $1" >&2; exit 2 ;;
    *) [ -z "$table" ] || { echo "run_calls: one table only" >&2; exit 2; }
       table="$1"; shift ;;
  esac
done
[ -n "$table" ] || { echo "run_calls: no table given" >&2; exit 2; }
[ -r "$table" ] || { echo "run_calls: cannot read $table" >&2; exit 2; }
if [ $list -eq 0 ]; then
  [ -x "$mexhost" ] || { echo "run_calls: --mexhost must name the mexhost program" >&2; exit 2; }
  [ -f "$plugin" ] || { echo "run_calls: --plugin must name a plug-in file" >&2; exit 2; }
  mexhost=$(cd "$(dirname "$mexhost")" && pwd)/$(basename "$mexhost")
  plugin=$(cd "$(dirname "$plugin")" && pwd)/$(basename "$plugin")
fi

# trim VAR TEXT: VAR := TEXT without leading and trailing blanks (no subshell).
trim() {
  local -n into=$1
  local s="$2"
  s="${s#"${s%%[![:space:]]*}"}"
  s="${s%"${s##*[![:space:]]}"}"
  into="$s"
}

malformed() {
  echo "run_calls: $table:$1: $2" >&2
  exit 1
}

# The fields of the case being read.
reset_case() {
  c_name="" c_line=0 c_nargout="" c_version=0 c_hasargs=0 c_status=0 c_flavour=""
  c_nowrap=0 c_skipif="" c_args=() c_options=() c_out=() c_err=() c_plugin="" c_byname=0
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/run_calls.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
tabledir=$(cd "$(dirname "$table")" && pwd)
wrap=()
[ -n "${NR_WRAP:-}" ] && read -r -a wrap <<< "$NR_WRAP"

passed=0 failed=0 skipped=0 seen=0
declare -A names=()

# Runs (or lists) the case just read.
finish_case() {
  [ -n "$c_name" ] || return 0
  [ -z "$c_flavour" ] || [ -z "$flavour" ] || [ "$c_flavour" = "$flavour" ] || return 0
  if [ $list -eq 1 ]; then
    echo "$c_name"
    return 0
  fi
  [ -z "$only" ] || [ "$c_name" = "$only" ] || return 0
  seen=$((seen + 1))
  if [ $c_version -eq 1 ] && [ $c_hasargs -eq 1 ]; then
    malformed "$c_line" "case $c_name: version and args exclude each other"
  fi

  local cmd=()
  [ ${#wrap[@]} -gt 0 ] && [ $c_nowrap -eq 0 ] && cmd+=("${wrap[@]}")
  cmd+=("$mexhost")
  [ -n "$c_nargout" ] && cmd+=(--nargout "$c_nargout")
  [ ${#c_options[@]} -gt 0 ] && cmd+=("${c_options[@]}")
  local plugarg="$plugin" rundir="$tabledir"
  [ -n "$c_plugin" ] && plugarg="$c_plugin"
  if [ $c_byname -eq 1 ]; then
    plugarg=$(basename "$plugin") rundir=$(dirname "$plugin")
  fi
  if [ $c_version -eq 1 ]; then
    cmd+=(--version "$plugarg")
  else
    cmd+=("$plugarg")
    [ ${#c_args[@]} -gt 0 ] && cmd+=("${c_args[@]}")
  fi

  (cd "$rundir" && exec "${cmd[@]}") >"$tmp/out" 2>"$tmp/err"
  local rc=$?
  if [ -n "$c_skipif" ] && [ "$(head -n 1 "$tmp/err")" = "$c_skipif" ]; then
    echo "SKIP $c_name: $c_skipif"
    skipped=$((skipped + 1))
    return 0
  fi
  : >"$tmp/want_out"
  : >"$tmp/want_err"
  [ ${#c_out[@]} -gt 0 ] && printf '%s\n' "${c_out[@]}" >"$tmp/want_out"
  [ ${#c_err[@]} -gt 0 ] && printf '%s\n' "${c_err[@]}" >"$tmp/want_err"
  local bad=""
  [ "$rc" -eq "$c_status" ] || bad="exit status $rc, expected $c_status"
  cmp -s "$tmp/out" "$tmp/want_out" || bad="${bad:+$bad; }stdout differs"
  cmp -s "$tmp/err" "$tmp/want_err" || bad="${bad:+$bad; }stderr differs"
  if [ -z "$bad" ]; then
    echo "ok   $c_name"
    passed=$((passed + 1))
    return 0
  fi
  failed=$((failed + 1))
  echo "FAIL $c_name ($table:$c_line): $bad"
  printf '  command:'
  printf ' %q' "${cmd[@]}"
  echo
  if ! cmp -s "$tmp/out" "$tmp/want_out"; then
    echo "  stdout (- expected, + actual):"
    diff -u "$tmp/want_out" "$tmp/out" | tail -n +3 | sed 's/^/    /'
  fi
  if ! cmp -s "$tmp/err" "$tmp/want_err"; then
    echo "  stderr (- expected, + actual):"
    diff -u "$tmp/want_err" "$tmp/err" | tail -n +3 | sed 's/^/    /'
  fi
}

reset_case
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  line="${line%$'\r'}"
  case "$line" in
    ''|'#'*) continue ;;
  esac
  key="${line%%[[:space:]]*}"
  text="${line#"$key"}"
  text="${text# }"
  trim rest "$text"
  if [ "$key" = "==" ]; then
    finish_case
    reset_case
    c_name="$rest" c_line=$lineno
    [[ "$c_name" =~ ^[A-Za-z0-9._-]+$ ]] || malformed $lineno "bad case name '$c_name'"
    [ -z "${names[$c_name]:-}" ] || malformed $lineno "case $c_name appears twice"
    names[$c_name]=1
    continue
  fi
  [ -n "$c_name" ] || malformed $lineno "'$key' outside a case"
  case "$key" in
    nargout) [[ "$rest" =~ ^[0-9]+$ ]] || malformed $lineno "nargout needs a number"
             c_nargout="$rest" ;;
    version) c_version=1 ;;
    args) c_hasargs=1
          IFS='|' read -r -a parts <<< "$rest"
          for p in "${parts[@]}"; do trim p "$p"; c_args+=("$p"); done ;;
    options) IFS='|' read -r -a parts <<< "$rest"
             for p in "${parts[@]}"; do trim p "$p"; c_options+=("$p"); done ;;
    status) [[ "$rest" =~ ^[0-9]+$ ]] || malformed $lineno "status needs a number"
            c_status="$rest" ;;
    stdout) c_out+=("$text") ;;
    stdout-file) [ -r "$tabledir/$rest" ] || malformed $lineno "cannot read $rest"
                 mapfile -t more < "$tabledir/$rest"
                 c_out+=("${more[@]}") ;;
    stderr) c_err+=("$text") ;;
    flavour) c_flavour="$rest" ;;
    nowrap) c_nowrap=1 ;;
    skip-if) c_skipif="$text" ;;
    plugin) c_plugin="$rest" ;;
    plugin-by-name) c_byname=1 ;;
    *) malformed $lineno "unknown key '$key'" ;;
  esac
done <"$table"
finish_case

[ $list -eq 1 ] && exit 0
if [ -n "$only" ] && [ $seen -eq 0 ]; then
  echo "run_calls: no case $only in $table for flavour ${flavour:-any}" >&2
  exit 1
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ $failed -gt 0 ] && exit 1
[ $passed -eq 0 ] && [ $skipped -gt 0 ] && exit 77
exit 0
