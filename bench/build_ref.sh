#!/usr/bin/env bash
# Builds the engine at a commit of this repository (once: the build is kept
# in build-ref/COMMIT/) and prints the path of its program, for benchmarks
# that compare the work tree with an earlier commit.
#
# usage: bench/build_ref.sh COMMIT
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$here" rev-parse --short "${1:?usage: bench/build_ref.sh COMMIT}")
root=$here/build-ref/$commit
if [ ! -x "$root/build/kelvaro" ]; then
  echo "building $commit in $root" >&2
  rm -rf "$root"
  mkdir -p "$root/src"
  git -C "$here" archive "$commit" | tar -x -C "$root/src"
  cmake -S "$root/src" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j4 --target kelvaro >/dev/null
fi
echo "$root/build/kelvaro"
