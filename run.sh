#!/usr/bin/env bash
# run.sh - builds Kelvaro (Release, into build/) with its endgame-bitbase
# library and puts that library in engine/vorn/vornso.so on every start
# (replacing whatever another build left there), makes the bitbase tables
# in engine/vorn/ the first time (a few minutes, once), makes the opening
# book engine/book.dat from the shipped games in data/ when it is missing
# (a second), and starts the engine in engine/, where it reads kelvaro.ini
# and writes log/, ready for xboard protocol commands on standard input.
# Words given to run.sh are passed on to the engine as its command line.
# Build messages go to standard error.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install-deps.sh
kelvaro_install_deps

# A plain build, whatever an earlier configuration of build/ asked for: the
# engine started here loads the library of this very build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELVARO_SANITIZE=OFF -DKELVARO_TSAN=OFF </dev/null >&2
# The library is put in engine/vorn/ on every start, so that one another
# build left there, or none at all, is replaced by this build's.
cmake --build build --target kelvaro vorn_engine_library -j"$(nproc)" </dev/null >&2
# Only the missing table files are made; present ones are kept.
cmake --build build --target vorn_data </dev/null >&2
# The opening book, made from the shipped games only when engine/book.dat
# is missing; without it the engine still plays, from its search alone.
cmake --build build --target book_data </dev/null >&2 ||
  echo "run.sh: no opening book; the engine starts without one" >&2

cd engine
exec ../build/kelvaro "$@"
