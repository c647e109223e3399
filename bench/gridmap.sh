#!/usr/bin/env bash
# Speed of gridmap against a peer in the same hyperfine session, on all processors and on
# one (`taskset -c 0`), each comparison three times over (the second in reverse order).
# Not a test: it prints the times, the ratios (min and median of the three) and whether
# the targets are met, with the load of the machine before each part.
#
#   page      the page of the three forwarding grids and a connect history of 99
#             stations (and two smaller profiles), written to standard output, against
#             base64 of the same page (as many bytes out, the least work a byte); the
#             -o row adds the replacement's fsync. Target: at most 1.2x base64.
#   calendar  `gridmap --format json --log` of a generated log (the station and the hub
#             profile, 256 MiB and 1 GiB) against `wc -l` of the log. Target: at most 1.5x.
#
# Usage: bench/gridmap.sh [BUILD_DIR] [page|calendar]   (default: build beside bench/, both
#                                                       parts; a Release build gives the
#                                                       figures that count)
# Environment: RUNS (runs a repeat, default 10 for the page, 3 for the calendar), SIZES
# (MiB, default "256 1024"), PROFILES (default "station hub"), WORK_DIR (default: a
# temporary directory, removed at the end).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/setup.sh
source "$here/setup.sh"
build=$(cd "${1:-$here/../build}" && pwd)
part=${2:-all}
bin=$build/bin
sizes=${SIZES:-256 1024}
profiles=${PROFILES:-station hub}
bench_need gridmap.sh hyperfine hyperfine
bench_need gridmap.sh taskset util-linux
bench_programs gridmap.sh "$bin" gridmap kqtr conhist samplelog

bench_work_dir
cd "$work"

# compare NAME TARGET RUNS PEER_COMMAND GRIDMAP_COMMAND: three hyperfine sessions of the
# two commands (the second with gridmap first), then the ratio gridmap / peer of each.
compare() {
  local name=$1 target=$2 runs=$3 peer=$4 ours=$5
  for repeat in 1 2 3; do
    if [ "$repeat" -eq 2 ]; then
      hyperfine --style none --runs "$runs" --warmup 1 --export-json "$name.$repeat.json" \
        -n gridmap "$ours" -n peer "$peer" >/dev/null 2>&1
    else
      hyperfine --style none --runs "$runs" --warmup 1 --export-json "$name.$repeat.json" \
        -n peer "$peer" -n gridmap "$ours" >/dev/null 2>&1
    fi
  done
  python3 - "$name" "$target" <<'PY'
import json, statistics, sys
name, target = sys.argv[1], float(sys.argv[2])
ratios, ours, peers = [], [], []
for repeat in (1, 2, 3):
    r = {x["command"]: x for x in json.load(open(f"{name}.{repeat}.json"))["results"]}
    g, p = r["gridmap"]["median"] * 1000, r["peer"]["median"] * 1000
    ours.append(g); peers.append(p); ratios.append(g / p)
met = "met" if statistics.median(ratios) <= target else "NOT met"
print(f"{name:<44} gridmap {statistics.median(ours):8.2f} ms  peer {statistics.median(peers):8.2f} ms"
      f"  ratio {min(ratios):4.2f}/{statistics.median(ratios):4.2f}  (<= {target}: {met})")
PY
}

page_part() {
  echo "== page: gridmap against base64 of its page; load $(uptime | sed 's/.*load average: //')"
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
  local runs=${RUNS:-10}
  page_profile() {  # name files...
    local name=$1
    shift
    "$bin/gridmap" -o "$name.html" "$@"
    echo "$name: page $(( $(stat -c %s "$name.html") / 1024 )) KiB"
    compare "$name" 1.2 "$runs" "sh -c 'base64 $name.html >$name.b64'" \
      "sh -c '$bin/gridmap $* >$name.out'"
    compare "$name, one core" 1.2 "$runs" "taskset -c 0 sh -c 'base64 $name.html >$name.b64'" \
      "taskset -c 0 sh -c '$bin/gridmap $* >$name.out'"
  }
  page_profile full-connects-and-forwarding kqtrhist.qvx full.qvx
  page_profile sample-histories kqtrhist.qvx mconhist.qvx
  page_profile full-connects-only full.qvx
  compare "full-connects-and-forwarding, -o (fsync)" 1.2 "$runs" \
    "sh -c 'base64 full-connects-and-forwarding.html >o.b64'" \
    "$bin/gridmap -o o.html kqtrhist.qvx full.qvx"
}

calendar_part() {
  local runs=${RUNS:-3}
  for profile in $profiles; do
    for size in $sizes; do
      local log=log-$profile-$size.log
      "$bin/samplelog" --seed 42 --mib "$size" --start 2024-01-01 --per-day 20000 \
        --profile "$profile" "$log"
      cat "$log" >/dev/null  # into the page cache, as the runs after the warm-up find it
      echo "== calendar of $log ($size MiB); load $(uptime | sed 's/.*load average: //')"
      compare "calendar $profile $size MiB" 1.5 "$runs" "wc -l $log" \
        "$bin/gridmap --format json --log $log -o /dev/null"
      compare "calendar $profile $size MiB, one core" 1.5 "$runs" "taskset -c 0 wc -l $log" \
        "taskset -c 0 $bin/gridmap --format json --log $log -o /dev/null"
      /usr/bin/time -f "calendar $profile $size MiB: peak memory %M KiB" \
        "$bin/gridmap" --format json --log "$log" -o /dev/null
      rm -f "$log"
    done
  done
}

echo "Processors: $(nproc)"
case $part in
  page) page_part ;;
  calendar) calendar_part ;;
  all) page_part; calendar_part ;;
  *) echo "usage: $0 [BUILD_DIR] [page|calendar]" >&2; exit 2 ;;
esac
