#!/usr/bin/env bash
# Speed and memory of the log programs, each against its peer on the same generated log
# in one hyperfine session, with all the threads the machine gives and on one processor
# (`taskset -c ONE_CPU`). Not a test: it prints the times (medians of the runs), the
# ratios and whether each target is met.
#
# The rows and their targets, for the sample station's log and a hub's log (a quarter of
# its lines forwardings), of every size in SIZES:
#   kqtr, conhist, kwb's complete report  / wc -l                      <= 1.0
#   the same                              / the pread floor            <= 1.5
#   the same on one processor             / wc -l on one processor     <= 1.5
#   kwb's screen grid (KWB submenu 5)     / kwb's complete report      <= 1.2
#   kwb's string search, no match         / grep -c -i                 <= 1.0
#   kwb's station search                  / wc -l                      <= 1.0
#   peak memory of every program                                        < 16 MiB
# and once, on a log of CONNECTS connects with the station table full:
#   conhist, 10,000 stations              / conhist, 99 stations       <= 2.0
# The pread floor is bench/pread_lines.cpp: the line feeds of the log counted by one
# thread per processor reading blocks with pread, built here with -O3 -march=native.
# With BASELINE, every program on one processor is also timed by turns against the
# build there (no slower, <= 1.0) and its outputs compared with that build's; kwb's
# screen grid and searches on one processor are timed in their own session beside the
# baseline's (no slower, <= 1.0), and what they show compared with what it shows.
#
# Usage: bench/logs.sh [BUILD_DIR] [PROGRAM...]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j8 --target samplelog kqtr conhist kwb
#   PROGRAM    kqtr, conhist, kwb (default: all three)
# Environment: SIZES (MiB, default "16 64 1024"), PROFILES (default "station hub"), RUNS
# (default 3), SEED (default 42), CONNECTS (default 1000000; 0 leaves the row out),
# WORK_DIR (default: a temporary directory, removed at the end), BASELINE (the bin
# directory of an earlier build), ONE_CPU (the processor of the one-processor runs,
# default 0), CXX (default c++).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/setup.sh
source "$here/setup.sh"
build=$(cd "${1:-$here/../build-release}" && pwd)
shift || true
bin=$build/bin
sizes=${SIZES:-16 64 1024}
profiles=${PROFILES:-station hub}
runs=${RUNS:-3}
seed=${SEED:-42}
connects=${CONNECTS:-1000000}
baseline=${BASELINE:-}
one_cpu=${ONE_CPU:-0}
cxx=${CXX:-c++}
if [ $# -gt 0 ]; then programs=("$@"); else programs=(kqtr conhist kwb); fi

bench_need logs.sh hyperfine hyperfine
bench_need logs.sh mawk mawk
bench_need logs.sh taskset util-linux
bench_need logs.sh "$cxx" g++
bench_need logs.sh /usr/bin/time time
bench_programs logs.sh "$bin" samplelog

bench_work_dir

"$cxx" -O3 -march=native -pthread -o "$work/pread_lines" "$here/pread_lines.cpp"
floor=$work/pread_lines
one="taskset -c $one_cpu"

echo "Load before the runs: $(uptime)"
echo "Usable processors: $(nproc)"

# ---------------------------------------------------------------------------------------
# Helpers

# The keys of a kwb session, after the banner's and the credits' pauses and the log's
# name: the complete report, the screen grid of the connects, a station search and a
# string search that find nothing; each ends the session.
kwb_keys() {  # kwb_keys JOB
  case $1 in
    report) printf '  msys.log\n2\n7\n 7\n' ;;
    grid) printf '  msys.log\n2\n5\n  7\n' ;;
    station) printf '  msys.log\n1\n5\nQZ9ZZ\n 11\n7\n' ;;
    string) printf '  msys.log\n1\n7\nZZNOMATCHZZ\n\n\n 11\n7\n' ;;
  esac
}

# The command line of one run of a program (or a kwb job) with the bin directory BIN_DIR.
run_line() {  # run_line PROGRAM BIN_DIR [KWB_JOB]
  case $1 in
    kwb) echo "$2/kwb <keys-${3:-report}.txt >/dev/null" ;;
    *) echo "$2/$1 report.txt >/dev/null" ;;
  esac
}
written_files() {  # written_files PROGRAM
  case $1 in
    kqtr) echo "kqtrhist.qvx report.txt" ;;
    conhist) echo "mconhist.qvx report.txt" ;;
    kwb) echo "kwb.dat" ;;
  esac
}

# The median time in seconds of a named command in a hyperfine CSV export.
median_of() {  # median_of CSV NAME
  mawk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

ratio() {  # ratio A B
  mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

ms() {  # ms SECONDS
  mawk -v t="$1" 'BEGIN { printf "%.1f", t * 1000 }'
}

# Prints a figure against its target: "met" when VALUE <= LIMIT.
report() {  # report LABEL VALUE LIMIT UNIT
  local verdict
  verdict=$(mawk -v v="$2" -v l="$3" 'BEGIN { print (v <= l) ? "met" : "MISSED" }')
  printf '  %-52s %10s %-4s (target <= %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}

# Times named commands in DIR in one hyperfine session into CSV; PREPARE runs before each.
time_together() {  # time_together DIR CSV PREPARE NAME COMMAND [NAME COMMAND...]
  local dir=$1 csv=$2 prepare=$3
  shift 3
  local commands=()
  while [ $# -gt 0 ]; do
    commands+=(-n "$1" "$2")
    shift 2
  done
  (cd "$dir" && hyperfine --style none --runs "$runs" --warmup 1 --export-csv "$csv" \
    --prepare "$prepare" "${commands[@]}" >/dev/null 2>>"$work/hyperfine-warnings.txt")
}

# The fastest of RUNS runs of two command lines, run by turns so that the load that other
# users put on the processor falls on both alike: "SECONDS_A SECONDS_B".
fastest_by_turns() {  # fastest_by_turns CLEAN COMMAND_A COMMAND_B
  local i best_a=1e9 best_b=1e9 start end
  for ((i = 0; i < runs + 1; i++)); do
    eval "$1"
    start=$(date +%s%N); eval "$2"; end=$(date +%s%N)
    [ "$i" -gt 0 ] && best_a=$(mawk -v b="$best_a" -v t="$((end - start))" 'BEGIN { t /= 1e9; print (t < b) ? t : b }')
    eval "$1"
    start=$(date +%s%N); eval "$3"; end=$(date +%s%N)
    [ "$i" -gt 0 ] && best_b=$(mawk -v b="$best_b" -v t="$((end - start))" 'BEGIN { t /= 1e9; print (t < b) ? t : b }')
  done
  echo "$best_a $best_b"
}

# Peak resident memory in KiB of one run of a command line in the current directory.
peak_kib() {  # peak_kib COMMAND_LINE
  local out=$work/peak.txt
  /usr/bin/time -f %M -o "$out" sh -c "$1"
  tail -n 1 "$out"
}

# A directory for the runs on LOG, with the keys of every kwb job.
run_dir() {  # run_dir NAME LOG
  local dir=$work/$1 job
  rm -rf "$dir"
  mkdir -p "$dir"
  ln -s "$2" "$dir/msys.log"
  for job in report grid station string; do kwb_keys "$job" >"$dir/keys-$job.txt"; done
  echo "$dir"
}

# With BASELINE: the program on one processor by turns against the baseline's, and the
# bytes it writes against the baseline's.
against_baseline() {  # against_baseline PROGRAM DIR CLEAN
  local program=$1 dir=$2 clean=$3 times file same=same
  [ -n "$baseline" ] || return 0
  times=$(cd "$dir" && fastest_by_turns "$clean" "$one $(run_line "$program" "$bin")" \
    "$one $(run_line "$program" "$baseline")")
  # shellcheck disable=SC2086 # the two times, split into the positional parameters
  set -- $times
  printf '  on one processor, fastest of %s by turns: %s ms, baseline %s ms\n' "$runs" \
    "$(ms "$1")" "$(ms "$2")"
  report "one processor / baseline on one processor" "$(ratio "$1" "$2")" 1.0 x
  (cd "$dir" && eval "$clean" && eval "$(run_line "$program" "$baseline")")
  for file in $(written_files "$program"); do cp "$dir/$file" "$dir/$file.baseline"; done
  (cd "$dir" && eval "$clean" && eval "$(run_line "$program" "$bin")")
  for file in $(written_files "$program"); do
    cmp -s "$dir/$file" "$dir/$file.baseline" || same="DIFFERENT ($file)"
  done
  echo "  outputs against the baseline: $same"
}

# ---------------------------------------------------------------------------------------
# The rows

# A program's count of the whole log against wc -l and the pread floor, many and one
# processor.
bench_scan() {  # bench_scan PROGRAM DIR LABEL
  local program=$1 dir=$2 label=$3 csv=$2/$1.csv clean
  clean="rm -f $(written_files "$program")"
  time_together "$dir" "$csv" "$clean" \
    'wc -l' 'wc -l msys.log' \
    floor "$floor msys.log" \
    "$program" "$(run_line "$program" "$bin")" \
    'wc -l on one processor' "$one wc -l msys.log" \
    "$program on one processor" "$one $(run_line "$program" "$bin")"
  local wc floor_time all wc_one all_one
  wc=$(median_of "$csv" 'wc -l')
  floor_time=$(median_of "$csv" floor)
  all=$(median_of "$csv" "$program")
  wc_one=$(median_of "$csv" 'wc -l on one processor')
  all_one=$(median_of "$csv" "$program on one processor")
  printf '%s, %s: wc -l %s ms, floor %s ms, %s %s ms; one processor: wc -l %s ms, %s %s ms\n' \
    "$program" "$label" "$(ms "$wc")" "$(ms "$floor_time")" "$program" "$(ms "$all")" \
    "$(ms "$wc_one")" "$program" "$(ms "$all_one")"
  report "$program / wc -l" "$(ratio "$all" "$wc")" 1.0 x
  report "$program / pread floor" "$(ratio "$all" "$floor_time")" 1.5 x
  report "$program on one processor / wc -l on one processor" "$(ratio "$all_one" "$wc_one")" 1.5 x
  against_baseline "$program" "$dir" "$clean"
  report "$program peak memory" \
    "$(cd "$dir" && eval "$clean" && peak_kib "$(run_line "$program" "$bin")")" 16383 KiB
}

# The name of a kwb job's rows.
kwb_job_name() {  # kwb_job_name JOB
  case $1 in
    grid) echo grid ;;
    *) echo "$1 search" ;;
  esac
}

# kwb's other jobs against their peers, many and one processor; with BASELINE, each on one
# processor in the same session against the baseline's, and what it shows against the
# baseline's.
bench_kwb_jobs() {  # bench_kwb_jobs DIR LABEL
  local dir=$1 label=$2 csv=$1/kwb-jobs.csv job
  local baseline_commands=()
  if [ -n "$baseline" ]; then
    for job in grid string station; do
      baseline_commands+=("$(kwb_job_name "$job") on one processor (baseline)"
        "$one $(run_line kwb "$baseline" "$job")")
    done
  fi
  time_together "$dir" "$csv" "rm -f kwb.dat" \
    report "$(run_line kwb "$bin" report)" \
    grid "$(run_line kwb "$bin" grid)" \
    'string search' "$(run_line kwb "$bin" string)" \
    'grep -c -i' 'grep -c -i ZZNOMATCHZZ msys.log || true' \
    'station search' "$(run_line kwb "$bin" station)" \
    'wc -l' 'wc -l msys.log' \
    'report on one processor' "$one $(run_line kwb "$bin" report)" \
    'grid on one processor' "$one $(run_line kwb "$bin" grid)" \
    'string search on one processor' "$one $(run_line kwb "$bin" string)" \
    'grep -c -i on one processor' "$one grep -c -i ZZNOMATCHZZ msys.log || true" \
    'station search on one processor' "$one $(run_line kwb "$bin" station)" \
    'wc -l on one processor' "$one wc -l msys.log" \
    "${baseline_commands[@]}"
  local suffix
  echo "kwb jobs, $label:"
  for suffix in '' ' on one processor'; do
    local m_report m_grid m_string m_grep m_station m_wc
    m_report=$(median_of "$csv" "report$suffix")
    m_grid=$(median_of "$csv" "grid$suffix")
    m_string=$(median_of "$csv" "string search$suffix")
    m_grep=$(median_of "$csv" "grep -c -i$suffix")
    m_station=$(median_of "$csv" "station search$suffix")
    m_wc=$(median_of "$csv" "wc -l$suffix")
    printf '  %s report %s ms, grid %s ms, string search %s ms, grep -c -i %s ms, station search %s ms, wc -l %s ms\n' \
      "${suffix#, }" "$(ms "$m_report")" "$(ms "$m_grid")" "$(ms "$m_string")" \
      "$(ms "$m_grep")" "$(ms "$m_station")" "$(ms "$m_wc")"
    report "kwb screen grid / complete report$suffix" "$(ratio "$m_grid" "$m_report")" 1.2 x
    report "kwb string search / grep -c -i$suffix" "$(ratio "$m_string" "$m_grep")" 1.0 x
    report "kwb station search / wc -l$suffix" "$(ratio "$m_station" "$m_wc")" 1.0 x
  done
  if [ -n "$baseline" ]; then
    local name shown
    for job in grid string station; do
      name=$(kwb_job_name "$job")
      report "kwb $name on one processor / baseline" \
        "$(ratio "$(median_of "$csv" "$name on one processor")" \
          "$(median_of "$csv" "$name on one processor (baseline)")")" 1.0 x
      shown=same
      cmp -s <(cd "$dir" && "$bin/kwb" <"keys-$job.txt") \
        <(cd "$dir" && "$baseline/kwb" <"keys-$job.txt") || shown=DIFFERENT
      echo "  kwb $name on the screen against the baseline: $shown"
    done
  fi
  for job in grid string station; do
    report "kwb $job peak memory" \
      "$(cd "$dir" && peak_kib "$(run_line kwb "$bin" "$job")")" 16383 KiB
  done
}

# A log of COUNT connects (each with its disconnect) of STATIONS stations.
connect_log() {  # connect_log STATIONS COUNT
  mawk -v n="$1" -v count="$2" -v seed="$seed" 'BEGIN {
    srand(seed)
    split("Sun Mon Tue Wed Thu Fri Sat", weekdays, " ")
    for (i = 0; i < count; i++) {
      s = int(rand() * n)
      call = sprintf("Q%c%c%c%c", 65 + s % 26, 65 + int(s / 26) % 26, 65 + int(s / 676) % 26,
                     65 + int(s / 17576) % 26)
      day = 1 + int(i * 30 / count)
      stamp = sprintf("%s Jun %2d %02d:%02d:%02d 1991", weekdays[1 + day % 7], day,
                      int(rand() * 24), int(rand() * 60), int(rand() * 60))
      printf "%s BBS %s-%d\r\n%s BYE %s\r\n", stamp, call, i % 16, stamp, call
    }
  }'
}

# conhist with the station table full, on the same shape of log from 99 and from 10,000
# stations: the first finds every station in the table, the second turns most away.
bench_conhist_stations() {
  local stations dir csv=$work/conhist-stations.csv
  local commands=()
  # A full table of 99 stations, from a May log, whose stamp lies before the logs.
  mkdir -p "$work/table"
  connect_log 99 20000 | sed 's/ Jun / May /' >"$work/table/msys.log"
  (cd "$work/table" && "$bin/conhist" report.txt >/dev/null)
  for stations in 99 10000; do
    connect_log "$stations" "$connects" >"$work/connects-$stations.log"
    dir=$(run_dir "connects-$stations" "$work/connects-$stations.log")
    cp "$work/table/mconhist.qvx" "$dir/table.qvx"
    commands+=("$stations stations" "cd $dir && cp table.qvx mconhist.qvx && $bin/conhist report.txt >/dev/null"
      "$stations stations on one processor" "cd $dir && cp table.qvx mconhist.qvx && $one $bin/conhist report.txt >/dev/null")
  done
  time_together "$work" "$csv" true "${commands[@]}"
  echo
  echo "== conhist, $connects connects, the station table full ($(uptime | sed 's/.*load/load/'))"
  local suffix few many
  for suffix in '' ' on one processor'; do
    few=$(median_of "$csv" "99 stations$suffix")
    many=$(median_of "$csv" "10000 stations$suffix")
    printf '  99 stations %s ms, 10,000 stations %s ms%s\n' "$(ms "$few")" "$(ms "$many")" "$suffix"
    report "10,000 stations / 99 stations$suffix" "$(ratio "$many" "$few")" 2.0 x
  done
  report "conhist peak memory, 10,000 stations" \
    "$(cd "$work/connects-10000" && cp table.qvx mconhist.qvx && peak_kib "$bin/conhist report.txt >/dev/null")" \
    16383 KiB
  rm -f "$work"/connects-*.log
}

# ---------------------------------------------------------------------------------------

for profile in $profiles; do
  for size in $sizes; do
    log=$work/$profile-$size.log
    "$bin/samplelog" --seed "$seed" --mib "$size" --profile "$profile" "$log"
    dir=$(run_dir "$profile-$size" "$log")
    echo
    echo "== $profile log, $size MiB: $(wc -l <"$log") lines ($(uptime | sed 's/.*load/load/'))"
    for program in "${programs[@]}"; do
      bench_scan "$program" "$dir" "$profile log of $size MiB"
      [ "$program" = kwb ] && bench_kwb_jobs "$dir" "$profile log of $size MiB"
    done
    rm -f "$log"
  done
done

for program in "${programs[@]}"; do
  if [ "$program" = conhist ] && [ "$connects" -gt 0 ]; then bench_conhist_stations; fi
done

echo
echo "Load after the runs: $(uptime)"
