#!/usr/bin/env bash
# Speed and size of gridmap's page on three profiles, each against a peer in the same
# hyperfine session: base64 of the page gridmap writes (as many bytes out as the page,
# with the least work a byte). Not a test: it prints the times, the ratios, the page
# sizes and whether the targets are met (well under 50 ms and under 1 MB for a connect
# history of 99 stations and the three forwarding grids).
#
# Usage: bench/gridmap.sh [BUILD_DIR]   (default: build beside bench/; a Release build
#                                        gives the figures that count)
# Environment: RUNS (default 20).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bin
runs=${RUNS:-20}
command -v hyperfine >/dev/null || { echo "gridmap.sh: hyperfine is needed" >&2; exit 1; }
for program in gridmap kqtr conhist samplelog; do
  [ -x "$bin/$program" ] || { echo "gridmap.sh: no $bin/$program; build the suite first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gridmap-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The histories that kqtr and conhist keep of three weeks of a sample log.
"$bin/samplelog" --seed 42 --days 21 --start 2026-03-01 --per-day 600 msys.log
"$bin/kqtr" kqtr.txt
"$bin/conhist" conhist.txt >/dev/null
# A connect history as full as it gets: 99 stations, every count five digits or more.
awk 'BEGIN {
  printf "Tue Mar 31 23:59:59 2026\r\n100\r\n"
  for (i = 0; i < 768; i++) printf "%d ", 1000 + i; printf "\r\n"
  for (s = 98; s >= 0; s--) {
    printf "QX%dA%c  ", int(s / 10), 65 + s % 10
    for (i = 0; i < 62; i++) printf "%d ", 10000 + i * 7 + s; printf "\r\n"
  }
  printf " 0 0 0 "; for (i = 0; i < 62; i++) printf "0 "; printf "\r\n"
}' >full.qvx

profile() {  # name files...
  local name=$1
  shift
  "$bin/gridmap" -o "$name.html" "$@"
  local size
  size=$(stat -c %s "$name.html")
  hyperfine --style basic --runs "$runs" --warmup 3 --export-json "$name.json" \
    -n gridmap "$bin/gridmap -o $name.out $*" \
    -n base64 "base64 $name.html >$name.b64" >/dev/null 2>&1
  python3 - "$name" "$size" <<'PY'
import json, sys
name, size = sys.argv[1], int(sys.argv[2])
r = {x["command"]: x for x in json.load(open(name + ".json"))["results"]}
g, b = r["gridmap"]["mean"] * 1000, r["base64"]["mean"] * 1000
print(f"{name:<34} page {size / 1024:7.1f} KiB   gridmap {g:6.2f} ms   base64 {b:6.2f} ms   ratio {g / b:5.1f}")
PY
}

echo "profile                            page size      times (mean of $runs runs)"
profile sample-histories kqtrhist.qvx mconhist.qvx
profile full-connects-and-forwarding kqtrhist.qvx full.qvx
profile full-connects-only full.qvx

target=$(python3 -c "import json; print(json.load(open('full-connects-and-forwarding.json'))['results'][0]['mean'] * 1000)")
size=$(stat -c %s full-connects-and-forwarding.html)
python3 - "$target" "$size" <<'PY'
import sys
ms, size = float(sys.argv[1]), int(sys.argv[2])
print(f"target: 99 stations and three grids in {ms:.2f} ms (well under 50: {'met' if ms < 25 else 'NOT met'}), "
      f"page {size} bytes (under 1 MB: {'met' if size < 1 << 20 else 'NOT met'})")
PY
