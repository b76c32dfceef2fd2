#!/usr/bin/env bash
# Evaluation speed: evaluations per second of the full evaluation over the
# positions of the "Win at Chess" suite (tests/data/wac.epd), printed beside
# the perft speed of the same run (start position, depth 5), so that a
# change to the evaluation shows what it costs against the move generator.
#
# usage: bench/eval_bench.sh [build-dir] [rounds] [perft-depth]
#        (defaults: build 5000 5; the build dir must hold a Release build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-5000}
depth=${3:-5}
[ -d "$build" ] || { echo "no build at $build (./run.sh or ./test.sh makes build/)"; exit 1; }
cmake --build "$build" --target eval_bench -j3 >/dev/null
"$build/eval_bench" "$here/tests/data/wac.epd" "$rounds" "$depth"
