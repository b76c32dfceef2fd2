#!/bin/bash
# vorn_crosscheck.sh - the bitbase tables against stockfish on random
# positions of every table.
#
#   bench/vorn_crosscheck.sh [BUILD_DIR] [DATA_DIR] [-- extra options of vorn_crosscheck.py]
#
# BUILD_DIR (default build) must hold vorn/vorn_tool; DATA_DIR (default
# engine/vorn) the table files (cmake --build build --target vorn_data).
# Missing tables are skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
[ $# -gt 0 ] && shift
data=${1:-engine/vorn}
[ $# -gt 0 ] && [ "$1" != "--" ] && shift
[ "${1:-}" = "--" ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "$data" in /*) ;; *) data="$root/$data" ;; esac

stockfish=$(command -v stockfish || true)
[ -z "$stockfish" ] && [ -x /usr/games/stockfish ] && stockfish=/usr/games/stockfish
if [ -z "$stockfish" ]; then
  echo "stockfish not found (apt-get install stockfish)" >&2
  exit 2
fi
if [ ! -x "$build/vorn/vorn_tool" ]; then
  echo "no $build/vorn/vorn_tool: build first (cmake --build $build)" >&2
  exit 2
fi

exec python3 "$here/vorn_crosscheck.py" --stockfish "$stockfish" \
  --tool "$build/vorn/vorn_tool" --data "$data" "$@"
