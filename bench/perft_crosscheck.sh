#!/bin/bash
# perft_crosscheck.sh - kelvaro's move-tree counts against stockfish's over a
# few hundred positions reached by random play.
#
#   bench/perft_crosscheck.sh [BUILD_DIR] [-- extra options of perft_crosscheck.py]
#
# BUILD_DIR (default build, as ./run.sh builds it) must hold the kelvaro
# program; a Release build is fastest. The engine counts with its own
# "perft" command, so the check covers the generators, the move picker and
# make/unmake together.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac

stockfish=$(command -v stockfish || true)
[ -z "$stockfish" ] && [ -x /usr/games/stockfish ] && stockfish=/usr/games/stockfish
if [ -z "$stockfish" ]; then
  echo "stockfish not found (apt-get install stockfish)" >&2
  exit 2
fi
if [ ! -x "$build/kelvaro" ]; then
  echo "no $build/kelvaro: build first (cmake --build $build)" >&2
  exit 2
fi

exec python3 "$here/perft_crosscheck.py" --stockfish "$stockfish" \
  --engine-binary "$build/kelvaro" "$@"
