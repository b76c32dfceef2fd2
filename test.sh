#!/usr/bin/env bash
# test.sh - builds Kelvaro and runs every test twice: a Release build in
# build/, then a Debug build with AddressSanitizer and UBSan in build-asan/;
# then the tests that start threads once more under ThreadSanitizer in
# build-tsan/. The Windows programs are cross-built into build-w64/ and
# checked under wine against the Release build. Exits non-zero on any
# failure; a stage that finds no test to run fails too.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install-deps.sh
kelvaro_install_deps

jobs="$(nproc)"

echo "== Release build and tests (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && ctest --no-tests=error --output-on-failure -j"$jobs")

echo "== Windows programs, cross-built and checked under wine (build-w64/)"
windows_start=$SECONDS
KELVARO_JOBS="$jobs" scripts/build-windows.sh
(cd build-w64 && ctest --no-tests=error --output-on-failure -j"$jobs")
echo "== The Windows part took $((SECONDS - windows_start)) s"

echo "== Debug build with sanitizers and tests (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --no-tests=error --output-on-failure -j"$jobs")

echo "== Tests that start threads, under ThreadSanitizer (build-tsan/)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKELVARO_TSAN=ON
cmake --build build-tsan -j"$jobs"
# MPI's memory hooks (UCX) run inside the exit of every thread and patch
# mmap at start-up, where they trip ThreadSanitizer's own bookkeeping; the
# engine needs none of them. The runs of several processes share split
# points between processes and threads, so they run here as well.
(cd build-tsan && UCX_MEM_EVENTS=no UCX_MEM_MMAP_HOOK_MODE=none \
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  ctest --no-tests=error --output-on-failure -j"$jobs" -R '^(ThreadPool|SplitPoints|SplitSearch|ClusterOwner|ClusterProgram)')

echo "== All tests passed"
