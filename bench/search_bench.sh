#!/usr/bin/env bash
# Node-search speed at one thread: each benchmark position searched from
# one ply to a fixed depth by the node search alone (no root search, no
# opening book), reporting nodes, time and nodes per second. The search
# runs inside the unit-test binary, where the benchmark test is disabled
# for ordinary runs; the script builds that binary (target kelvaro_tests),
# which ./run.sh does not.
#
# usage: bench/search_bench.sh [build dir] [depth]   (defaults: build, 8;
#        the build dir must hold a Release build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
depth=${2:-8}
[ -d "$build" ] || { echo "no build at $build (./run.sh or ./test.sh makes build/)"; exit 1; }
cmake --build "$build" --target kelvaro_tests -j"$(nproc)" >/dev/null
tests=$build/tests/kelvaro_tests
KELVARO_BENCH_DEPTH=$depth "$tests" --gtest_also_run_disabled_tests \
  --gtest_filter='SearchBench.DISABLED_NodesPerSecond' | grep -v -e '^\[' -e '^Running main' -e '^Note:' -e '^$'
