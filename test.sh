#!/usr/bin/env bash
# test.sh - builds Kelvaro and runs every test twice: a Release build in
# build/, then a Debug build with AddressSanitizer and UBSan in build-asan/.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install-deps.sh
kelvaro_install_deps

jobs="$(nproc)"

echo "== Release build and tests (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== Debug build with sanitizers and tests (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== All tests passed"
