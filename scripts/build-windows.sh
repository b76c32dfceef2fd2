#!/usr/bin/env bash
# build-windows.sh - cross-builds the 64-bit Windows programs into
# build-w64/ (kelvaro-w64.exe, kelvaro-w64-popcnt.exe, vorndll64.dll and
# the test driver) with Debian's MinGW-w64, installing it and wine64 (which
# runs the tests) when missing. Run the tests afterwards with
#   (cd build-w64 && ctest --output-on-failure)
# which needs the Linux build in build/ as the judge (./test.sh does both).
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/install-deps.sh
KELVARO_EXTRA_PACKAGES="${KELVARO_EXTRA_PACKAGES:-} g++-mingw-w64-x86-64-posix wine64" kelvaro_install_deps

cmake -S . -B build-w64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKELVARO_LINUX_DIR="$PWD/build" >&2
cmake --build build-w64 -j"${KELVARO_JOBS:-$(nproc)}" >&2
