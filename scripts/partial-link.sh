#!/bin/sh
# Joins the objects of the zeros function (numroots' two phases, systemZeros and the host-free
# utility routines they call) into one relocatable object and makes every strong symbol that
# lies outside namespace numroots local to it, so that the installed archive exports
# numroots::systemZeros and numroots::systemZerosWorkSize but none of the phases' global names
# (deflateSystem, workSize, utPythag, ...), which a consumer might have too.
#
#   partial-link.sh "COMPILER [FLAGS...]" NM OBJCOPY OUTPUT OBJECT...
set -eu
[ $# -ge 5 ] || { echo 'usage: partial-link.sh "COMPILER [FLAGS...]" NM OBJCOPY OUTPUT OBJECT...' >&2; exit 2; }
compiler=$1 nm=$2 objcopy=$3 out=$4
shift 4
# $compiler unquoted on purpose: the compiler and its flags (e.g. "g++ -m32").
$compiler -r -nostdlib -o "$out.tmp" "$@"
$nm -g --defined-only "$out.tmp" |
  awk 'NF == 3 && $2 ~ /^[TDBRWV]$/ && $3 !~ /^(_ZN8numroots|__|_ZNS|_ZNKS|_ZSt)/ { print $3 }' > "$out.local"
$objcopy --localize-symbols="$out.local" "$out.tmp" "$out"
rm -f "$out.tmp" "$out.local"
