#!/usr/bin/env bash
# A station's daily batch, as cron runs it once a night, for example:
#   30 4 * * *  DOS_ROOT=/srv/bbs PATH=/usr/local/bin:/usr/bin:/bin bash /srv/bbs/daily.sh
# DOS_ROOT is the directory that stands for drive C (it holds \msys). The reports go to
# $REPORTS (default \msys\reports below DOS_ROOT).
set -u
: "${DOS_ROOT:?set DOS_ROOT to the directory that stands for drive C}"
reports=${REPORTS:-$DOS_ROOT/msys/reports}
mkdir -p "$reports"
cd "$DOS_ROOT/msys" || exit 1
failed=0

# Runs one step; a step that fails is reported and the batch goes on with the next.
step() {
  local name=$1
  shift
  echo "-- $name"
  "$@" </dev/null
  local code=$?
  if [ "$code" -ne 0 ]; then
    echo "daily: $name ended with exit code $code" >&2
    failed=1
  fi
}

# Runs a command in directory $1 and comes back; a directory that is missing fails the
# step, and the steps after it still run where they belong.
# shellcheck disable=SC2317 # reached through step, which runs its arguments as a command
in_dir() (
  cd "$1" || exit 1
  shift
  exec "$@"
)

# hourlvl's exit code is the hour: the night run keeps the sections shorter.
hourlvl
hour=$?
age_limit=30
if [ "$hour" -lt 6 ]; then age_limit=21; fi

step kqtr kqtr "$reports/kqtr.txt"          # forwarding times (history: kqtrhist.qvx)
step conhist conhist "$reports/conhist.txt" # connects per station (history: mconhist.qvx)
step gridmap gridmap -o "$reports/grids.html"  # both histories (and kwb.dat) as heat maps
step q7files in_dir pas q7files             # copies selected by pas/q7files.dat
step q7ftool q7ftool "$age_limit"           # section lists; older copies are erased
step bullist bullist                        # \msys\a-import.txt for the BBS to post
[ -f msglist.dat ] && step msgsplit msgsplit  # msglist.dat into msglist.bull / msglist.sp
[ -f calls.srt ] && step zaptwins zaptwins calls.srt
exit $failed
