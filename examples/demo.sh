#!/usr/bin/env bash
# Builds the suite and runs a station's batch over a sample station in a scratch
# directory, with DOS_ROOT pointing there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
bin=$build/bin

station=$(mktemp -d "${TMPDIR:-/tmp}/qvx-demo.XXXXXX")
export DOS_ROOT=$station
mkdir -p "$station/msys"
cd "$station/msys"
echo "Sample station in $station"

# hourlvl: a batch file branches on the hour.
set +e
"$bin/hourlvl"
hour=$?
set -e
if [ "$hour" -lt 6 ]; then echo "Night run (hour $hour)"; else echo "Day run (hour $hour)"; fi

# msgsplit: the day's message list into the running bulletin and other lists.
printf '%s\r\n' \
  "4711 B\$ ALL    QK0QVX WW    1219 Solar cycle update" \
  "4712 P  QK1ABC QK0QVX       1219 Sked tonight" \
  "4713 B\$ SALE   QK2DEF EU    1219 Rig for sale" \
  "4714 T  10001  QK0QVX       1219 NTS traffic" >msglist.dat
"$bin/msgsplit"
echo "--- msglist.bull:"; tr -d '\r' <msglist.bull
echo "--- msglist.sp:"; tr -d '\r' <msglist.sp

# zaptwins: repeated lines out of a sorted call list.
printf '%s\r\n' QK0QVX QK1ABC QK1ABC QK2DEF QK2DEF QK2DEF QK3GHI >calls.srt
"$bin/zaptwins" calls.srt
echo "--- calls.srt:"; tr -d '\r' <calls.srt

echo "Reports and lists lie in $station/msys"
