#!/usr/bin/env bash
# Speed and memory of the log programs, each against peers run in the same hyperfine
# session on the same generated log: `wc -l` (the floor: reading the lines and nothing
# more) and a mawk one-liner that does the program's counting. Not a test: it prints the
# times, the ratios and whether each target is met.
#
# Usage: bench/logs.sh [BUILD_DIR] [PROGRAM...]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j6 --target samplelog kqtr
#   PROGRAM    the programs to measure (default: all that have a bench_ function below)
# Environment: LOG_MIB (size of the log, default 256), SMALL_MIB (a second, smaller log
# for the memory check, default 16), RUNS (default 5), WORK_DIR (default: a temporary
# directory, removed at the end), SEED (of the log, default 42).
#
# To add a program: write a function bench_<name> that uses the helpers below, and it is
# picked up by name.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-release}" && pwd)
shift || true
bin=$build/bin
log_mib=${LOG_MIB:-256}
small_mib=${SMALL_MIB:-16}
runs=${RUNS:-5}
seed=${SEED:-42}

need() {
  command -v "$1" >/dev/null 2>&1 || { echo "logs.sh: $1 is needed ($2)" >&2; exit 1; }
}
need hyperfine "apt-get install -y hyperfine"
need mawk "apt-get install -y mawk"
[ -x /usr/bin/time ] || { echo "logs.sh: /usr/bin/time is needed (apt-get install -y time)" >&2; exit 1; }
[ -x "$bin/samplelog" ] || { echo "logs.sh: no $bin/samplelog; build the suite first" >&2; exit 1; }

if [ -n "${WORK_DIR:-}" ]; then
  work=$WORK_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

big_log=$work/big.log
small_log=$work/small.log
echo "Making a log of $log_mib MiB and one of $small_mib MiB (seed $seed) in $work"
"$bin/samplelog" --seed "$seed" --mib "$log_mib" "$big_log"
"$bin/samplelog" --seed "$seed" --mib "$small_mib" "$small_log"
echo "  $(wc -l <"$big_log") lines, $(wc -c <"$big_log") bytes"

# ---------------------------------------------------------------------------------------
# Helpers

# A fresh directory for one program, with the log as msys.log.
program_dir() {  # program_dir NAME LOG
  local dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  ln -s "$2" "$dir/msys.log"
  echo "$dir"
}

# The mean time in seconds of a named command in a hyperfine CSV export.
mean_of() {  # mean_of CSV NAME
  mawk -F, -v name="$2" '$1 == name { print $2 }' "$1"
}

# Seconds as milliseconds, for printing.
ms() {  # ms SECONDS
  mawk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'
}

ratio() {  # ratio A B
  mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

# Prints a figure against its target: "met" when VALUE <= LIMIT.
report() {  # report LABEL VALUE LIMIT UNIT
  local verdict
  verdict=$(mawk -v v="$2" -v l="$3" 'BEGIN { print (v <= l) ? "met" : "MISSED" }')
  printf '  %-34s %10s %-4s (target <= %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}

# Peak resident memory in KiB of one run of a command in the current directory.
peak_kib() {  # peak_kib COMMAND...
  local out=$work/peak.txt
  /usr/bin/time -f %M -o "$out" "$@" >/dev/null
  tail -n 1 "$out"
}

# ---------------------------------------------------------------------------------------
# kqtr: forwarded messages by kind, day and hour.

# The same counting as kqtr: "MSGFWD" first at column 26, kind from "(REJ)" and the ninth
# word, day and hour from columns 9-10 and 12-13.
# shellcheck disable=SC2016 # an awk program: its $ are awk's fields, not the shell's
kqtr_awk='index($0, "MSGFWD") == 26 && !index($0, "(REJ)") {
  k = (substr($9, 2, 1) == "$") ? "B" : substr($9, 1, 1)
  if (k == "B" || k == "P" || k == "T") n[k, substr($0, 9, 2) + 0, substr($0, 12, 2) + 0]++
}
END { for (i in n) c += n[i]; print c }'

# A history program (kqtr, conhist) against wc -l and its mawk one-liner, with its
# history removed before every run, then its peak memory on both logs.
history_program_bench() {  # history_program_bench NAME HISTORY AWK_PROGRAM
  local name=$1 history=$2 awk_program=$3
  echo
  echo "== $name"
  local dir csv="$work/$name.csv"
  dir=$(program_dir "$name" "$big_log")
  (
    cd "$dir"
    hyperfine --style basic --runs "$runs" --warmup 1 --export-csv "$csv" \
      --prepare "rm -f $history" \
      -n 'wc -l' 'wc -l msys.log' \
      -n "$name" "$bin/$name report.txt" \
      -n mawk "mawk '$awk_program' msys.log"
  )
  local wc_mean program_mean mawk_mean
  wc_mean=$(mean_of "$csv" 'wc -l')
  program_mean=$(mean_of "$csv" "$name")
  mawk_mean=$(mean_of "$csv" mawk)

  local big_peak small_peak
  big_peak=$(cd "$dir" && rm -f "$history" && peak_kib "$bin/$name" report.txt)
  dir=$(program_dir "$name-small" "$small_log")
  small_peak=$(cd "$dir" && peak_kib "$bin/$name" report.txt)

  echo "$name on $log_mib MiB: wc -l $(ms "$wc_mean"), $name $(ms "$program_mean"), mawk $(ms "$mawk_mean")"
  report "$name / wc -l" "$(ratio "$program_mean" "$wc_mean")" 3 "x"
  report "$name / mawk" "$(ratio "$program_mean" "$mawk_mean")" 0.25 "x"
  report "peak memory, $log_mib MiB log" "$big_peak" 16384 "KiB"
  report "peak memory, $small_mib MiB log" "$small_peak" 16384 "KiB"
}

bench_kqtr() { history_program_bench kqtr kqtrhist.qvx "$kqtr_awk"; }

# ---------------------------------------------------------------------------------------
# conhist: connects by station, day, hour and weekday, and the chart of all connects.

# The same counting as conhist: "BBS" first at column 26, the call sign from column 30 up
# to a "-" or blank, the chart cell of day and hour, and the station's day, hour and
# weekday counts.
# shellcheck disable=SC2016 # an awk program: its $ are awk's fields, not the shell's
conhist_awk='index($0, "BBS") == 26 {
  d = substr($0, 9, 2) + 0; h = substr($0, 12, 2) + 0
  c = substr($0, 30, 6); sub(/[- ].*/, "", c)
  chart[d, h]++; day[c, d]++; hour[c, h]++; week[c, substr($0, 1, 3)]++
}
END { for (i in chart) n += chart[i]; print n }'

bench_conhist() { history_program_bench conhist mconhist.qvx "$conhist_awk"; }

# ---------------------------------------------------------------------------------------
# kwb: the complete report (the six day/hour grids into kwb.dat) of a scripted session.

# The same counting as kwb's complete report with no date range and every kind switch on:
# the first of the six keywords that stands first at column 26, refused messages left
# out, day and hour from columns 9-10 and 12-13; lines whose day or hour has no cell in
# a grid (a damaged log) are left out, as kwb leaves them out.
# shellcheck disable=SC2016 # an awk program: its $ are awk's fields, not the shell's
kwb_awk='BEGIN { split("MSGIN MSGFWD MSGREAD MSGKILL BBS BYE", kw, " ") }
!index($0, "(REJ)") {
  for (i = 1; i <= 6; i++) if (index($0, kw[i]) == 26) {
    d = substr($0, 9, 2) + 0; h = substr($0, 12, 2) + 0
    if (d >= 0 && d <= 31 && h >= 0 && h <= 23) n[i, d, h]++
    break
  }
}
END { for (i in n) c += n[i]; print c }'

bench_kwb() {
  echo
  echo "== kwb"
  local dir csv="$work/kwb.csv"
  dir=$(program_dir kwb "$big_log")
  # The keys of a session that writes the complete report and leaves: the banner and
  # credits pauses, the log path, the KWB submenu, its choice 7, the pause after it, exit.
  printf '  msys.log\n2\n7\n 7\n' >"$dir/keys.txt"
  local peer=kqtr
  [ -x "$bin/kqtr" ] || { peer='wc -l'; echo "no $bin/kqtr: kwb is compared with wc -l only"; }
  (
    cd "$dir"
    local commands=(-n 'wc -l' 'wc -l msys.log')
    [ "$peer" = kqtr ] && commands+=(-n kqtr "$bin/kqtr report.txt")
    commands+=(-n kwb "$bin/kwb <keys.txt" -n mawk "mawk '$kwb_awk' msys.log")
    hyperfine --style basic --runs "$runs" --warmup 1 --export-csv "$csv" \
      --prepare 'rm -f kqtrhist.qvx kwb.dat' "${commands[@]}"
  )
  local wc_mean kwb_mean mawk_mean peer_mean
  wc_mean=$(mean_of "$csv" 'wc -l')
  kwb_mean=$(mean_of "$csv" kwb)
  mawk_mean=$(mean_of "$csv" mawk)
  peer_mean=$(mean_of "$csv" "$peer")

  # The report must hold what the peer counted: the six grand totals add up to its count.
  (cd "$dir" && rm -f kwb.dat && "$bin/kwb" <keys.txt >/dev/null)
  local reported counted
  reported=$(mawk '/^Grand Total / { s += $NF } END { print s + 0 }' "$dir/kwb.dat")
  counted=$(mawk "$kwb_awk" "$dir/msys.log")
  local peak
  peak=$(cd "$dir" && peak_kib "$bin/kwb" <keys.txt)

  echo "kwb on $log_mib MiB: wc -l ${wc_mean}s, $peer ${peer_mean}s, kwb ${kwb_mean}s," \
    "mawk ${mawk_mean}s; peak memory ${peak} KiB"
  echo "  kwb.dat grand totals $reported, mawk's count $counted" \
    "($([ "$reported" = "$counted" ] && echo same || echo DIFFERENT))"
  if [ "$peer" = kqtr ]; then
    report "kwb / kqtr" "$(ratio "$kwb_mean" "$peer_mean")" 2 "x"
  fi
  echo "  kwb / wc -l $(ratio "$kwb_mean" "$wc_mean") x, kwb / mawk $(ratio "$kwb_mean" "$mawk_mean") x"
}

# ---------------------------------------------------------------------------------------

if [ $# -gt 0 ]; then
  programs=("$@")
else
  mapfile -t programs < <(declare -F | mawk '$3 ~ /^bench_/ { sub(/^bench_/, "", $3); print $3 }')
fi
for program in "${programs[@]}"; do
  "bench_$program"
done
