#!/usr/bin/env bash
# What writing its output costs a Windows program under wine: the same
# searches with standard output on a Windows pipe (read by the tests'
# kelvaro_pipe_driver.exe, as an interface would) and on a file. Prints
# the best of several runs of each (the machine may be shared):
#   nodes of a search of "st 2" from the start position (more is better),
#   milliseconds of a search of "sd 11" of a pawn ending, as the program
#   reports them (less is better): a small tree with some forty thinking
#   lines, where what the output costs shows,
# and pipe/file ratios (1.0 when the pipe costs nothing more).
#
# usage: bench/windows_output_bench.sh [W64_DIR] [PROGRAM] [RUNS]
#        (defaults: build-w64, kelvaro-w64, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
w64=$(cd "${1:-$here/build-w64}" && pwd)
program=${2:-kelvaro-w64}
runs=${3:-5}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "no wine64"; exit 1; }
for exe in "$program.exe" kelvaro_pipe_driver.exe; do
  [ -f "$w64/$exe" ] || { echo "no $w64/$exe (scripts/build-windows.sh builds it)"; exit 1; }
done

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
trap '"${wine%/*}/wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
touch "$work/kelvaro.ini"
windows_exe="Z:${w64//\//\\}\\$program.exe"

ending="setboard 8/5pk1/6p1/3P4/1p6/1P3KP1/5P2/8 w - - 0 1"

# One search (a limit, then the position); prints its statistics line
# "nodes = N <..> time = Tms ...".
search_to_pipe() {
  printf 'send %s\nsend %s\nsend go\nwait move \nsend quit\nexit 0\n' "$2" "$1" > "$work/script.txt"
  (cd "$work" && "$wine" "$w64/kelvaro_pipe_driver.exe" "$windows_exe" script.txt 2>/dev/null) |
    tr -d '\r' | grep '^nodes = '
}
search_to_file() {
  printf '%s\n%s\ngo\n' "$2" "$1" > "$work/input.txt"
  (cd "$work" && "$wine" "$w64/$program.exe" < input.txt > output.txt)
  tr -d '\r' < "$work/output.txt" | grep '^nodes = '
}

best() {  # best of the runs: max for nodes, min for time
  local what=$1 limit=$2 setup=$3 sink=$4 pick=$5 value all=""
  for ((i = 0; i < runs; i++)); do
    line=$("search_to_$sink" "$limit" "$setup")
    case "$what" in
      nodes) value=$(sed -E 's/^nodes = ([0-9]+).*/\1/' <<<"$line") ;;
      time) value=$(sed -E 's/.* time = ([0-9]+)ms.*/\1/' <<<"$line") ;;
    esac
    all="$all $value"
  done
  tr ' ' '\n' <<<"$all" | sed '/^$/d' | sort -n | $pick -1
}

pipe_nodes=$(best nodes "st 2" new pipe tail)
file_nodes=$(best nodes "st 2" new file tail)
pipe_ms=$(best time "sd 11" "$ending" pipe head)
file_ms=$(best time "sd 11" "$ending" file head)
echo "$program, best of $runs runs each:"
awk -v n1="$pipe_nodes" -v n2="$file_nodes" -v t1="$pipe_ms" -v t2="$file_ms" 'BEGIN {
  printf "  st 2 nodes:   pipe %10d  file %10d  pipe/file %.2f\n", n1, n2, n1 / n2
  printf "  sd 11 ms:     pipe %10d  file %10d  pipe/file %.2f\n", t1, t2, t1 / t2
}'
