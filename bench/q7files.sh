#!/usr/bin/env bash
# Times q7files over a generated tree of 100 MSG directories with 1000 messages each and
# compares it with grep -c over the same files, in the same run. The target: q7files handles
# at least half as many messages a second as grep -c reads files. One more case copies every
# message into one empty section (100,000 copies with the default size): its cost must grow
# with the copies, not with their square.
#
#   bench/q7files.sh [BUILD_DIR]     (default build-release; a Release build is meant)
#
# DIRS and MESSAGES change the size of the tree; RUNS the number of timed runs.
set -euo pipefail

build=${1:-build-release}
dirs=${DIRS:-100}
messages=${MESSAGES:-1000}
runs=${RUNS:-5}
bin="$build/bin"
for program in q7files sampletree; do
  if [[ ! -x "$bin/$program" ]]; then
    echo "q7files.sh: $bin/$program is missing; build the targets q7files and sampletree in $build" >&2
    exit 1
  fi
done
bin=$(cd "$bin" && pwd)
command -v hyperfine >/dev/null || { echo "q7files.sh: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/c"
"$bin/sampletree" --root "$root" --dirs "$dirs" --messages "$messages" --seed 1 \
  --today 1992-03-12 >/dev/null
files=$(find "$root/msys/mail.bak" -type f | wc -l)
bytes=$(du -sb "$root/msys/mail.bak" | cut -f1)

# Selection lines that try every kind of criterion on every message and select about two
# messages in a hundred, as a station's own lines would. The copies keep the message's own
# name, so that every run writes the same copies over the ones of the run before.
mkdir -p "$work/run"
# shellcheck disable=SC1003 # DOS paths that end with a backslash, as the control file has them
printf '%s\r\n' 'TYPE=B$ TO=SALE TITLE="HANDHELD" PATH=c:\msys\files\sale\' \
  'TO=SYSOP FROM=QK7T TEXT="MODEM" PATH=c:\msys\files\sysop\' \
  'TYPE=B$ TO=KEPS AT=QK4DX PATH=c:\msys\files\general\' '' >"$work/run/q7files.dat"
# A control file of one line gives an empty table: every message is still read, none is
# tested. It shows what the walk and the reading cost by themselves.
mkdir -p "$work/read-only"
printf '%s\r\n' 'TYPE=B$' >"$work/read-only/q7files.dat"
# One selection line that every message fits, copying it under its own name into a section
# that is emptied before each run.
mkdir -p "$work/one-section" "$root/msys/files/all"
# shellcheck disable=SC1003 # the backslash ends the DOS directory, it escapes nothing
printf '%s\r\n' 'PATH=c:\msys\files\all\' '' >"$work/one-section/q7files.dat"
empty_section="find '$root/msys/files/all' -type f -delete"
export DOS_ROOT="$root"

# setsid: without a controlling terminal q7files writes its screen lines to standard
# output, which hyperfine discards, as it does grep's. The first three commands run as a
# station runs q7files day after day, over the copies of the run before; the last one
# as on the first day, with the copies of earlier runs removed before each run.
remove_copies="find '$root/msys/files' -type f -newer '$work/read-only/q7files.dat' -not -path '*/all/*' -delete"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  --prepare true --prepare true --prepare true --prepare "$remove_copies" \
  --prepare "$empty_section" --prepare true --prepare true \
  -n q7files "cd '$work/run' && setsid -w '$bin/q7files'" \
  -n "q7files, empty table" "cd '$work/read-only' && setsid -w '$bin/q7files'" \
  -n "grep -c" "grep -c -i -r MODEM '$root/msys/mail.bak'" \
  -n "q7files, first run" "cd '$work/run' && setsid -w '$bin/q7files'" \
  -n "q7files, all into one section" "cd '$work/one-section' && setsid -w '$bin/q7files'" \
  -n "q7files, one core" "cd '$work/run' && taskset -c 0 setsid -w '$bin/q7files'" \
  -n "grep -c, one core" "taskset -c 0 grep -c -i -r MODEM '$root/msys/mail.bak'"

mean() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .mean' "$work/times.json"; }
q7_time=$(mean q7files)
read_time=$(mean "q7files, empty table")
grep_time=$(mean "grep -c")
first_time=$(mean "q7files, first run")
section_time=$(mean "q7files, all into one section")
one_core_time=$(mean "q7files, one core")
grep_one_core_time=$(mean "grep -c, one core")
copies=$(find "$root/msys/files" -newer "$work/read-only/q7files.dat" -type f -not -path '*/all/*' | wc -l)
section_copies=$(find "$root/msys/files/all" -type f | wc -l)
awk -v c="$copies" -v f="$files" -v b="$bytes" -v q="$q7_time" -v r="$read_time" \
  -v g="$grep_time" -v n="$first_time" -v s="$section_time" -v sc="$section_copies" \
  -v o="$one_core_time" -v go="$grep_one_core_time" 'BEGIN {
  printf "tree: %d message files, %.1f MB\n", f, b / 1e6
  printf "q7files: %.3f s, %.0f messages/s (%d copies a run)\n", q, f / q, c
  printf "q7files, empty table: %.3f s, %.0f messages/s\n", r, f / r
  printf "grep -c: %.3f s, %.0f files/s\n", g, f / g
  printf "q7files / grep: %.2f (target at least 0.50)\n", g / q
  printf "q7files, empty table / grep: %.2f\n", g / r
  printf "q7files, first run: %.3f s, %.0f messages/s, %.2f of grep\n", n, f / n, g / n
  printf "q7files, first run / steady run: %.2f (target at most 1.20)\n", n / q
  printf "q7files time / grep time: %.2f (target at most 1.00)\n", q / g
  printf "one core: q7files %.3f s, grep -c %.3f s, q7files time / grep time %.2f\n", o, go, o / go
  printf "q7files, all into one empty section: %.3f s, %d files there, %.0f copies/s, %.2f of grep\n", s, sc, f / s, g / s
}'
