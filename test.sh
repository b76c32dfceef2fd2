#!/usr/bin/env bash
# test.sh - builds Kelvaro and runs every test twice: a Release build in
# build/, then a Debug build with AddressSanitizer and UBSan in build-asan/;
# then the tests that start threads once more under ThreadSanitizer in
# build-tsan/. The Windows programs are cross-built into build-w64/ and
# checked under wine against the Release build. Last, the engine that
# ./run.sh starts must load its bitbase library and its book, whatever the
# builds before did to engine/. Exits non-zero on any failure; a stage
# that finds no test to run fails too.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install-deps.sh
kelvaro_install_deps

# As many jobs as the processors this machine really grants: a container's
# CPU limit as well as nproc. ctest counts a test that starts several
# processes or busy threads as that many of them.
. scripts/granted-cpus.sh
jobs="$(kelvaro_granted_cpus)"
echo "== $jobs parallel jobs ($(nproc) processors online)"

echo "== Release build and tests (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELVARO_SANITIZE=OFF -DKELVARO_TSAN=OFF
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

echo "== The engine that ./run.sh starts, after the builds above (engine/)"
# Whatever the builds above did (the sanitizer builds among them), the
# engine a user starts must load the library of its own build and play
# with its book and bitbases: as they left engine/, with an instrumented
# library put over the plain one, with the library deleted, and in a
# folder of its own set up as the README says.
engine_input='book
setboard 8/8/8/4k3/8/8/8/R3K3 w - - 0 1
score
quit
'
# Starts PROGRAM in FOLDER and fails unless the engine shows the book moves
# of the start position and a bitbase win for the rook (its library loaded
# and read its tables), with a library that carries no sanitizer.
check_played_engine() {
  local when=$1 folder=$2 program=$3 lines
  lines=$(cd "$folder" && "$program" <<<"$engine_input")
  if grep -q 'VornProbe not Loaded!' <<<"$lines" ||
     ! grep -qE '^bitbase_score = [1-9]' <<<"$lines"; then
    echo "The engine ($when) plays without its bitbases:" >&2
    echo "$lines" >&2
    exit 1
  fi
  if ! grep -qE '^ +e2-e4 ' <<<"$lines"; then
    echo "The engine ($when) plays without its book:" >&2
    echo "$lines" >&2
    exit 1
  fi
  if ldd "$folder/vorn/vornso.so" | grep -qE 'lib[a-z]*san\.so'; then
    echo "$folder/vorn/vornso.so ($when) carries a sanitizer's runtime:" >&2
    ldd "$folder/vorn/vornso.so" >&2
    exit 1
  fi
  echo "The engine ($when) loads its bitbase library and its book"
}
check_played_engine "after the tests" engine ../run.sh
rm -f engine/vorn/vornso.so
cp build-tsan/vorn/vornso.so engine/vorn/vornso.so
check_played_engine "after a ThreadSanitizer library was put in its place" engine ../run.sh
rm engine/vorn/vornso.so
check_played_engine "after its library was deleted" engine ../run.sh
# The README's folder of its own, made by its commands in a temporary one.
own_folder=$(mktemp -d)
trap 'rm -rf "$own_folder"' EXIT
mkdir -p "$own_folder/log"
cp build/kelvaro engine/kelvaro.ini engine/book.dat "$own_folder/"
cp -r engine/vorn "$own_folder/"
check_played_engine "in a folder of its own" "$own_folder" ./kelvaro

echo "== All tests passed"
