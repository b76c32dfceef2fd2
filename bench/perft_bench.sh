#!/usr/bin/env bash
# Move-generation speed: perft of the start position (depth 6) and of the
# "kiwipete" position (depth 5) with kelvaro and with stockfish, side by side
# in one run, as leaf nodes per second and their ratio. Kelvaro walks every
# leaf through its search move picker (no bulk counting), so it is expected
# to be several times slower than stockfish.
#
# usage: bench/perft_bench.sh [path/to/kelvaro]   (default: build/kelvaro)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
engine=${1:-$here/build/kelvaro}
export PATH="$PATH:/usr/games"
command -v stockfish >/dev/null || { echo "stockfish not installed (apt-get install stockfish)"; exit 1; }
[ -x "$engine" ] || { echo "no engine at $engine (build it first: ./run.sh builds build/kelvaro)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "# perft benchmark" > "$work/kelvaro.ini"

now_ns() { date +%s%N; }

run_kelvaro() {  # fen depth -> "nodes seconds"
  local t0 t1 out
  t0=$(now_ns)
  out=$(cd "$work" && printf 'setboard %s\nperft %s\nquit\n' "$1" "$2" | "$engine")
  t1=$(now_ns)
  echo "$(echo "$out" | sed -n 's/^nodes \([0-9]*\)$/\1/p') $(( (t1 - t0) / 1000000 ))"
}

run_stockfish() {
  local t0 t1 out
  t0=$(now_ns)
  out=$(printf 'position fen %s\ngo perft %s\nquit\n' "$1" "$2" | stockfish)
  t1=$(now_ns)
  echo "$(echo "$out" | sed -n 's/^Nodes searched: \([0-9]*\)$/\1/p') $(( (t1 - t0) / 1000000 ))"
}

printf '%-10s %5s %12s %10s %14s %10s %14s %7s\n' position depth nodes kelvaro_ms kelvaro_nps stockfish_ms stockfish_nps ratio
bench_one() {  # name fen depth
  read -r kn kms < <(run_kelvaro "$2" "$3")
  read -r sn sms < <(run_stockfish "$2" "$3")
  [ "$kn" = "$sn" ] || echo "MISMATCH: kelvaro $kn, stockfish $sn"
  awk -v n="$3" -v name="$1" -v kn="$kn" -v kms="$kms" -v sms="$sms" 'BEGIN {
    printf "%-10s %5d %12d %10d %14.0f %10d %14.0f %7.2f\n", name, n, kn, kms, kn / (kms / 1000.0),
           sms, kn / (sms / 1000.0), kms / sms }'
}
bench_one start "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 6
bench_one kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" 5
echo "ratio = kelvaro time / stockfish time (target: at most 12 on the start position)"
