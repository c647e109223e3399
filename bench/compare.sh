# shellcheck shell=bash
# Sourced by the benchmarks of q7files, bullist and zaptwins: a few commands timed side by
# side in hyperfine sessions, three repeats with the second in reverse order, and each
# ratio given as its least and its median over the repeats. Not a test.
#
#   compare_bin SCRIPT BUILD PROGRAM... the build's bin directory, checked
#   compare_reset                       forget the commands of the last comparison
#   compare_add NAME PREPARE COMMAND    one command, with what runs before each timing
#   compare_run WORK_DIR                the three sessions; RUNS timings a command (default 5)
#   compare_ratio NAME PEER TARGET      "NAME / PEER: least L, median M (target at most T)"
#   compare_sample_tree BIN SIZE ROOT   a sample station of SIZE ("DIRSxMESSAGES") at ROOT,
#                                       DOS_ROOT set to it
#
# The load of the machine is printed before each session: figures taken beside other work
# carry it with them.

# compare_bin SCRIPT BUILD_DIR PROGRAM...: prints the build's bin directory, absolute, once it
# holds the programs and hyperfine is installed; else says what is missing and fails.
compare_bin() {
  local script=$1 build=$2 program
  shift 2
  for program in "$@"; do
    if [[ ! -x "$build/bin/$program" ]]; then
      echo "$script: $build/bin/$program is missing; build the targets $* in $build" >&2
      return 1
    fi
  done
  command -v hyperfine >/dev/null || { echo "$script: hyperfine is not installed" >&2; return 1; }
  (cd "$build/bin" && pwd)
}

compare_reset() {
  compare_names=()
  compare_prepares=()
  compare_commands=()
  compare_dir=""
}

compare_add() {
  compare_names+=("$1")
  compare_prepares+=("$2")
  compare_commands+=("$3")
}

compare_run() {
  compare_dir=$1
  mkdir -p "$compare_dir"
  local repeat i order args
  for repeat in 1 2 3; do
    order=()
    for i in "${!compare_names[@]}"; do order+=("$i"); done
    if [[ $repeat == 2 ]]; then
      local reversed=()
      for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done
      order=("${reversed[@]}")
    fi
    args=()
    for i in "${order[@]}"; do
      args+=(--prepare "${compare_prepares[i]}" -n "${compare_names[i]}" "${compare_commands[i]}")
    done
    echo "  repeat $repeat, load $(cut -d' ' -f1-3 /proc/loadavg)"
    hyperfine --style none --warmup 1 --runs "${RUNS:-5}" \
      --export-json "$compare_dir/repeat$repeat.json" "${args[@]}" >/dev/null
  done
}

compare_ratio() {
  python3 - "$compare_dir" "$1" "$2" "$3" <<'PY'
import json, statistics, sys
from pathlib import Path
work, name, peer, target = sys.argv[1:]
ratios, times = [], []
for path in sorted(Path(work).glob("repeat*.json")):
    means = {r["command"]: r["mean"] for r in json.loads(path.read_text())["results"]}
    ratios.append(means[name] / means[peer])
    times.append((means[name], means[peer]))
least, median = min(ratios), statistics.median(ratios)
verdict = "met" if median <= float(target) else "NOT met"
print(f"  {name} / {peer}: least {least:.2f}, median {median:.2f} "
      f"(target at most {target}: {verdict}); "
      + ", ".join(f"{a * 1000:.0f}/{b * 1000:.0f} ms" for a, b in times))
PY
}

compare_sample_tree() {
  local bin=$1 size=$2 root=$3
  "$bin/sampletree" --root "$root" --dirs "${size%x*}" --messages "${size#*x}" --seed 1 \
    --today 1992-03-12 >/dev/null
  export DOS_ROOT="$root"
}
