#!/usr/bin/env bash
# Tactics: runs "runsearch" over the Win-at-Chess suite with a fixed time per
# position and counts the positions whose best move is one of the "bm"
# moves (or none of the "am" moves). Prints each miss and the total.
#
# usage: bench/wac.sh [seconds per position] [path/to/kelvaro] [epd file]
#        (defaults: 1, build/kelvaro, tests/data/wac.epd: the 299
#        positions of the suite that the repository holds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bench/wac.sh [seconds per position] [path/to/kelvaro] [epd file]"
seconds=${1:-1}
engine=${2:-$here/build/kelvaro}
epd=${3:-$here/tests/data/wac.epd}
[ -x "$engine" ] || { echo "no engine at $engine (build it first: ./run.sh builds build/kelvaro)"; echo "$usage"; exit 1; }
[ -f "$epd" ] || { echo "no EPD file at $epd"; echo "$usage"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '# WAC run\n' > "$work/kelvaro.ini"
cp "$epd" "$work/suite.epd"
# No "quit": a line sent after "runsearch" would be read while it searches.
(cd "$work" && printf 'st %s\nrunsearch suite.epd\n' "$seconds" | "$engine" > output.txt)
python3 "$here/bench/wac_score.py" "$work/suite.epd" "$work/output.txt"
