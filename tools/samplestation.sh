#!/usr/bin/env bash
# Makes a complete sample station under a directory that stands for drive C:
#   \msys\msys.log            three weeks of BBS traffic
#   \msys\mail.bak\MSG*       message backups          \msys\pas\q7files.dat
#   \msys\files\<section>     extracted copies of various ages
#   \msys\msglist.dat         the day's message list   \msys\calls.srt  a sorted call list
# The same seed and date give the same station.
#
# Usage: tools/samplestation.sh BIN_DIR STATION_DIR [SEED] [TODAY as YYYY-MM-DD]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BIN_DIR STATION_DIR [SEED] [YYYY-MM-DD]" >&2
  exit 2
fi
bin=$1
station=$2
seed=${3:-1}
today=${4:-$(date +%F)}
start=$(date -d "$today - 21 days" +%F)

mkdir -p "$station"
"$bin/sampletree" --root "$station" --seed "$seed" --today "$today" --dirs 6 --messages 25 >/dev/null
"$bin/samplelog" --seed "$seed" --days 21 --start "$start" --per-day 600 "$station/msys/msys.log"

# The day's message list: the header line of every backed-up message.
for message in "$station"/msys/mail.bak/MSG*/*; do
  sed -n '2p' "$message"
done >"$station/msys/msglist.dat"

# The call signs of every connect, sorted: the same station stands many times in a row.
LC_ALL=C awk 'substr($0, 26, 4) == "BBS " { split(substr($0, 30), w, /[ -]/); printf "%s\r\n", w[1] }' \
  "$station/msys/msys.log" | LC_ALL=C sort >"$station/msys/calls.srt"
echo "Sample station (seed $seed, today $today) in $station"
