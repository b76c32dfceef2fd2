#!/bin/bash
# perft_crosscheck.sh - kelvaro's move-tree counts against stockfish's over a
# few hundred positions reached by random play.
#
#   bench/perft_crosscheck.sh [BUILD_DIR] [-- extra options of perft_crosscheck.py]
#
# BUILD_DIR (default build) must hold tests/kelvaro_tests; a Release build
# is fastest. Today the counts come from the test-only tree walk of the unit
# tests (--mode tests). Once the engine has its "perft" command, pass
# "-- --mode engine" to count with the engine itself (setboard + perft per
# position, read from its "nodes N" lines), which also covers the move picker.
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
if [ ! -x "$build/tests/kelvaro_tests" ]; then
  echo "no $build/tests/kelvaro_tests: build first (cmake --build $build)" >&2
  exit 2
fi

exec python3 "$here/perft_crosscheck.py" --stockfish "$stockfish" \
  --tests-binary "$build/tests/kelvaro_tests" --engine-binary "$build/kelvaro" "$@"
