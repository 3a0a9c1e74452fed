#!/usr/bin/env bash
# without_cmake.sh COMMAND [ARGS...]: runs COMMAND with a PATH on which cmake and its companion
# programs cannot be found, to show that the step needs none of them. The PATH is one folder of
# links to every other program of the current PATH, the first of each name, as a lookup would.
set -euo pipefail

bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
IFS=: read -ra dirs <<< "$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] || continue
  for prog in "$dir"/*; do
    name=${prog##*/}
    case $name in
      cmake | ctest | cpack | ccmake | cmake-gui) continue ;;
    esac
    if [ -f "$prog" ] && [ -x "$prog" ] && [ ! -e "$bin/$name" ]; then
      ln -s "$prog" "$bin/$name"
    fi
  done
done

export PATH=$bin
if command -v cmake >/dev/null 2>&1; then
  echo "without_cmake: cmake is still on the PATH" >&2
  exit 1
fi
"$@"
