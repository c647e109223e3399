#!/usr/bin/env bash
# Times q7files against peers in the same hyperfine sessions, on generated trees of several
# sizes and two profiles of selection lines, each row also on one core. Not a test: it
# prints the ratios, the least and the median of three repeats, against their targets.
#
#   bench/q7files.sh [BUILD_DIR]     (default build-release; a Release build is meant)
#
# Rows, for each tree and profile:
#   steady        a run over the copies of the run before (as night after night), against
#                 `find | xargs -P15 grep -c -i`, which reads every message file as well
#                 (target at most 1.2), and against `grep -c -i -r` on one thread
#   first run     the same run with every copy made anew, against the steady run (at most 1.2)
#   one core      both rows again under `taskset -c $ONE_CORE` (default 0), against the
#                 peers on that core (on a shared machine another core than the crowded 0)
# It also checks that the copies of a first run are those of a steady run, byte for byte,
# and prints the peak memory of a run (target under 16 MiB).
#
# With BASELINE (the bin directory of an earlier build), its steady and first runs are
# timed in the same sessions, on all processors and on one, and given against the same
# peers, so that a change is measured before and after beside the same load.
#
# SIZES ("DIRSxMESSAGES ...", default "20x1000 100x1000"), RUNS (timings a command, default 5).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/compare.sh
source "$here/compare.sh"
bin=$(compare_bin q7files.sh "${1:-build-release}" q7files sampletree)
baseline=${BASELINE:-}
core=${ONE_CORE:-0}
if [[ -n $baseline && ! -x $baseline/q7files ]]; then
  echo "q7files.sh: no q7files in BASELINE ($baseline)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two profiles. "sections": lines that try every kind of criterion on every message and
# select about two in a hundred, the copies keeping their own names. "numbered": the same
# with the messages to SYSOP copied under numbered names, as a station's own lines name
# them (a few hundred such copies a night, well below the 1000 a name allows).
# shellcheck disable=SC1003 # DOS paths that end with a backslash, as the control file has them
write_control() {  # profile directory
  mkdir -p "$2"
  case $1 in
    sections)
      printf '%s\r\n' 'TYPE=B$ TO=SALE TITLE="HANDHELD" PATH=c:\msys\files\sale\' \
        'TO=SYSOP FROM=QK7T TEXT="MODEM" PATH=c:\msys\files\sysop\' \
        'TYPE=B$ TO=KEPS AT=QK4DX PATH=c:\msys\files\general\' '' >"$2/q7files.dat" ;;
    numbered)
      printf '%s\r\n' 'TYPE=B$ TO=SALE TITLE="HANDHELD" PATH=c:\msys\files\sale\' \
        'TO=SYSOP FROM=QK7T TEXT="MODEM" FILENAME=MODEM PATH=c:\msys\files\sysop\' \
        'TYPE=B$ TO=KEPS AT=QK4DX PATH=c:\msys\files\general\' '' >"$2/q7files.dat" ;;
  esac
}

for size in ${SIZES:-20x1000 100x1000}; do
  dirs=${size%x*}
  messages=${size#*x}
  root="$work/$size/c"
  compare_sample_tree "$bin" "$size" "$root"
  backups="$root/msys/mail.bak"
  files="$root/msys/files"
  # The sample tree's own section files are left alone; only the copies go between runs.
  stamp="$work/$size/stamp"
  touch "$stamp"
  remove_copies="find '$files' -type f -newer '$stamp' -delete"
  for profile in sections numbered; do
    run="$work/$size/$profile"
    write_control "$profile" "$run"
    eval "$remove_copies"
    (cd "$run" && "$bin/q7files" >"$run/first.out")
    cp -a "$files" "$run/first-copies"
    (cd "$run" && "$bin/q7files" >/dev/null)
    if ! diff -r "$files" "$run/first-copies" >/dev/null; then
      echo "q7files.sh: a steady run changed the copies of the first run" >&2
      exit 1
    fi
    copies=$(find "$files" -type f -newer "$stamp" | wc -l)
    peak=$(cd "$run" && /usr/bin/time -f %M setsid -w "$bin/q7files" 2>&1 >/dev/null | tail -1)
    echo "tree $size ($((dirs * messages)) messages), profile $profile: $copies copies, peak $((peak / 1024)) MiB (target under 16)"

    # setsid: without a controlling terminal q7files writes its screen lines to standard
    # output, which hyperfine discards, as it does grep's.
    q7="cd '$run' && setsid -w '$bin/q7files'"
    xgrep="find '$backups' -type f | xargs -P15 grep -c -i MODEM"
    compare_reset
    compare_add steady true "$q7"
    compare_add "first run" "$remove_copies" "$q7"
    compare_add "find | xargs -P15 grep" true "$xgrep"
    compare_add "grep -r" true "grep -c -i -r MODEM '$backups'"
    compare_add "steady, one core" true "cd '$run' && taskset -c $core setsid -w '$bin/q7files'"
    compare_add "first run, one core" "$remove_copies" \
      "cd '$run' && taskset -c $core setsid -w '$bin/q7files'"
    compare_add "find | xargs grep, one core" true "taskset -c $core sh -c \"$xgrep\""
    if [[ -n $baseline ]]; then
      compare_add "baseline steady" true "cd '$run' && setsid -w '$baseline/q7files'"
      compare_add "baseline first run" "$remove_copies" "cd '$run' && setsid -w '$baseline/q7files'"
      compare_add "baseline steady, one core" true \
        "cd '$run' && taskset -c $core setsid -w '$baseline/q7files'"
      compare_add "baseline first run, one core" "$remove_copies" \
        "cd '$run' && taskset -c $core setsid -w '$baseline/q7files'"
    fi
    compare_run "$run/times"
    compare_ratio steady "find | xargs -P15 grep" 1.2
    compare_ratio steady "grep -r" 1.0
    compare_ratio "first run" steady 1.2
    compare_ratio "steady, one core" "find | xargs grep, one core" 1.2
    compare_ratio "first run, one core" "steady, one core" 1.2
    if [[ -n $baseline ]]; then
      compare_ratio "baseline steady" "find | xargs -P15 grep" 1.2
      compare_ratio "baseline first run" "baseline steady" 1.2
      compare_ratio "baseline steady, one core" "find | xargs grep, one core" 1.2
      compare_ratio "baseline first run, one core" "baseline steady, one core" 1.2
      # No row may be slower on one core than before.
      compare_ratio "steady, one core" "baseline steady, one core" 1.0
      compare_ratio "first run, one core" "baseline first run, one core" 1.0
    fi
    # The timed runs leave the copies of a steady run.
    eval "$remove_copies"
    (cd "$run" && "$bin/q7files" >/dev/null)
  done
done
