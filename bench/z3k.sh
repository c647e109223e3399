#!/usr/bin/env bash
# Speed and memory of z3k against coreutils peers, all run in the same hyperfine session on
# the same files: encode and decode of 64 MiB of random bytes, of text and of zeros against
# base64; encode of 10 KiB (the start-up cost) and of 1 MiB of random bytes and of text
# against base64; encode over an existing output (the replacement, synced before it is
# renamed into place) against base64 over its old output; split of the encoded texts into
# pieces of 100 K (833 pieces for 64 MiB of random bytes) against split -l 1400. Every row
# is measured twice: as the machine gives it, and on one core (taskset -c 0, where z3k
# starts no threads). Not a test: it prints the times, the ratios, the peak memory and
# whether each target is met, from the median times of three rounds, the second in
# reverse order. Every run writes a new output file, as base64 > file does, but for the
# rows over an existing output.
#
# Usage: bench/z3k.sh [BUILD_DIR]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j6 --target z3k
# Environment: MIB (size of the large files, default 64), ROUNDS (default 3) and RUNS
# per round (default 2), KINDS (default "random text zeros"), WORK_DIR
# (default: a temporary directory, removed at the end), BEFORE (an earlier z3k binary:
# it and z3k run in turn on one core, and z3k must not be slower).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/setup.sh
source "$here/setup.sh"
build=$(cd "${1:-$here/../build-release}" && pwd)
z3k=$build/bin/z3k
mib=${MIB:-64}
runs=${RUNS:-2}
rounds=${ROUNDS:-3}
kinds=${KINDS:-random text zeros}
before=${BEFORE:-}

bench_need z3k.sh hyperfine hyperfine
bench_need z3k.sh mawk mawk
bench_need z3k.sh taskset util-linux
bench_need z3k.sh split coreutils
bench_need z3k.sh /usr/bin/time time
[ -x "$z3k" ] || { echo "z3k.sh: no $z3k; build z3k first" >&2; exit 1; }
[ -z "$before" ] || [ -x "$before" ] || { echo "z3k.sh: BEFORE=$before is not a program" >&2; exit 1; }

bench_work_dir
cd "$work"

echo "load before: $(uptime)"
bytes=$((mib * 1024 * 1024))
echo "Making the files ($mib MiB each) in $work"
head -c "$bytes" /dev/urandom >random.bin
head -c "$bytes" /dev/zero >zeros.bin
# Lines of words of a packet-radio flavour, from a fixed seed.
mawk -v size="$bytes" 'BEGIN {
  srand(42); split("QK0QVX de bulletin the packet radio station 73 mail forward and BBS of to node", w, " ")
  while (n < size) { line = ""; while (length(line) < 64) line = line w[int(rand() * 15) + 1] " "
    printf "%s\r\n", line; n += length(line) + 2 }
}' >text.long
# Cut apart from the pipe: head closing it early would fail the run under pipefail.
head -c "$bytes" text.long >text.bin
rm -f text.long
head -c 10240 /dev/urandom >small.bin
head -c 1048576 /dev/urandom >mid-random.bin
head -c 1048576 text.bin >mid-text.bin

# ---------------------------------------------------------------------------------------
# Helpers

# The median time in seconds of a named command over the rounds of a measurement, from
# hyperfine's CSV exports (command, mean, stddev, median, ...): on a shared machine it
# moves less with other work than the mean.
median_of() {  # median_of CSV NAME
  cat "$1".round*.csv | mawk -F, -v name="$2" '$1 == name { print $4 }' | sort -g |
    mawk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ratio() {  # ratio A B
  mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

mbps() {  # mbps BYTES SECONDS
  mawk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / s / 1e6 }'
}

report() {  # report LABEL VALUE LIMIT UNIT [ge]: "met" when VALUE <= LIMIT (>= with ge)
  local verdict
  verdict=$(mawk -v v="$2" -v l="$3" -v ge="${5:-}" \
    'BEGIN { ok = (ge == "ge") ? (v >= l) : (v <= l); print ok ? "met" : "MISSED" }')
  local sign="<="
  [ "${5:-}" = ge ] && sign=">="
  printf '  %-44s %8s %-4s (target %s %s) %s\n' "$1" "$2" "$4" "$sign" "$3" "$verdict"
}

inform() {  # inform LABEL VALUE UNIT: a figure without a target
  printf '  %-44s %8s %-4s\n' "$1" "$2" "$3"
}

peak_kib() {  # peak_kib COMMAND...: peak resident memory of one run, in KiB
  /usr/bin/time -f %M -o "$work/peak.txt" "$@" >/dev/null
  tail -n 1 "$work/peak.txt"
}

size_of() { stat -c %s "$1"; }

one_core="taskset -c 0"

# ---------------------------------------------------------------------------------------
# Runs

# hyperfine over the commands, given as its -n NAME COMMAND, in short rounds, the order
# of the commands turned round every other time, so that a change in the machine's load
# falls on all of them alike.
hyperfine_options=(--runs "$runs" --warmup 0)
measure() {  # measure CSV PREPARE [-n NAME COMMAND]...
  local csv=$1 prepare=$2 round
  shift 2
  local -a forward=("$@") backward=()
  local i
  for ((i = ${#forward[@]} - 3; i >= 0; i -= 3)); do
    backward+=("${forward[i]}" "${forward[i + 1]}" "${forward[i + 2]}")
  done
  for ((round = 1; round <= rounds; round++)); do
    local -a order=("${forward[@]}")
    ((round % 2 == 0)) && order=("${backward[@]}")
    hyperfine --style basic "${hyperfine_options[@]}" --export-csv "$csv.round$round.csv" \
      --prepare "$prepare" "${order[@]}" >/dev/null
  done
}

bench_kind() {  # bench_kind KIND: encode and decode of KIND.bin
  local kind=$1 file=$1.bin upper size
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(echo "$1" | tr a-z A-Z)
  size=$(size_of "$file")
  rm -rf "out-$kind" "back-$kind" "old-$kind"
  mkdir -p "out-$kind" "back-$kind" "old-$kind"
  echo
  echo "== $kind ($size bytes)"

  local -a enc=(-n z3k "$z3k E $file Y out-$kind"
    -n base64 "base64 $file > $kind.b64"
    -n "z3k on 1 core" "$one_core $z3k E $file Y out-$kind"
    -n "base64 on 1 core" "$one_core base64 $file > $kind.b64")
  measure "enc-$kind.csv" "rm -f out-$kind/$upper.Z3K old-$kind/$upper.Z3K $kind.b64" "${enc[@]}"
  # The runs of each command removed the others' outputs: make them once more.
  "$z3k" E "$file" Y "out-$kind" >/dev/null
  base64 "$file" >"$kind.b64"

  local -a dec=(-n z3k "$z3k D out-$kind/$upper.Z3K Y back-$kind"
    -n "base64 -d" "base64 -d $kind.b64 > $kind.from-b64"
    -n "z3k on 1 core" "$one_core $z3k D out-$kind/$upper.Z3K Y back-$kind"
    -n "base64 -d on 1 core" "$one_core base64 -d $kind.b64 > $kind.from-b64")
  measure "dec-$kind.csv" "rm -f back-$kind/$upper.BIN old-$kind/$upper.BIN $kind.from-b64" "${dec[@]}"
  "$z3k" D "out-$kind/$upper.Z3K" Y "back-$kind" >/dev/null
  cmp "$file" "back-$kind/$upper.BIN" || { echo "z3k.sh: $kind did not come back" >&2; exit 1; }
  if [ -n "$before" ]; then
    "$before" E "$file" Y "old-$kind" >/dev/null
    cmp "out-$kind/$upper.Z3K" "old-$kind/$upper.Z3K" ||
      { echo "z3k.sh: the encoded $kind differs from the earlier z3k's" >&2; exit 1; }
  fi

  local op csv peer z3k_t peer_t z3k_1 peer_1
  for op in encode decode; do
    csv=enc-$kind.csv peer=base64
    [ $op = decode ] && csv=dec-$kind.csv peer="base64 -d"
    z3k_t=$(median_of "$csv" z3k)
    peer_t=$(median_of "$csv" "$peer")
    z3k_1=$(median_of "$csv" "z3k on 1 core")
    peer_1=$(median_of "$csv" "$peer on 1 core")
    inform "$op z3k / $peer MB/s" "$(mbps "$size" "$z3k_t")/$(mbps "$size" "$peer_t")" ""
    if [ $op = encode ]; then
      report "encode throughput / base64" "$(ratio "$peer_t" "$z3k_t")" 2 x ge
    else
      report "decode throughput / base64 -d" "$(ratio "$peer_t" "$z3k_t")" 3 x ge
    fi
    inform "$op, 1 core: z3k / $peer MB/s" "$(mbps "$size" "$z3k_1")/$(mbps "$size" "$peer_1")" ""
    inform "$op throughput / $peer on 1 core" "$(ratio "$peer_1" "$z3k_1")" x
  done
  [ -n "$before" ] && compare_before "$kind"
  rm -f "back-$kind/$upper.BIN"
  report "peak memory, encode" "$(peak_kib "$z3k" E "$file" Y "out-$kind")" 16384 KiB
  report "peak memory, decode" "$(peak_kib "$z3k" D "out-$kind/$upper.Z3K" Y "back-$kind")" 16384 KiB
}

# The run time of one command in nanoseconds.
nanoseconds() {  # nanoseconds COMMAND...
  local start
  start=$(date +%s%N)
  "$@" >/dev/null
  echo $(($(date +%s%N) - start))
}

median_line() { sort -g | mawk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# z3k against the earlier z3k on one core, one run of each in turn, so that both see the
# same load: the medians of seven pairs.
compare_before() {  # compare_before KIND
  local kind=$1 upper i
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(echo "$1" | tr a-z A-Z)
  : >now-enc.txt
  : >then-enc.txt
  : >now-dec.txt
  : >then-dec.txt
  for i in 1 2 3 4 5 6 7; do
    rm -f "out-$kind/$upper.Z3K" "old-$kind/$upper.Z3K"
    nanoseconds taskset -c 0 "$z3k" E "$kind.bin" Y "out-$kind" >>now-enc.txt
    nanoseconds taskset -c 0 "$before" E "$kind.bin" Y "old-$kind" >>then-enc.txt
    rm -f "back-$kind/$upper.BIN" "old-$kind/$upper.BIN"
    nanoseconds taskset -c 0 "$z3k" D "out-$kind/$upper.Z3K" Y "back-$kind" >>now-dec.txt
    nanoseconds taskset -c 0 "$before" D "out-$kind/$upper.Z3K" Y "old-$kind" >>then-dec.txt
  done
  report "encode time / before, 1 core, in turn" \
    "$(ratio "$(median_line <now-enc.txt)" "$(median_line <then-enc.txt)")" 1.0 x
  report "decode time / before, 1 core, in turn" \
    "$(ratio "$(median_line <now-dec.txt)" "$(median_line <then-dec.txt)")" 1.0 x
}

# z3k against the earlier z3k on one core, one run of each in turn after the same
# preparation, so that both see the same load: the median of PAIRS pairs.
in_turn() {  # in_turn LABEL PAIRS PREPARE ARGS_NOW ARGS_THEN (z3k's arguments, split at blanks)
  local label=$1 pairs=$2 prepare=$3 i
  local -a now_args then_args
  read -r -a now_args <<<"$4"
  read -r -a then_args <<<"$5"
  : >now-turn.txt
  : >then-turn.txt
  for ((i = 0; i < pairs; i++)); do
    eval "$prepare"
    nanoseconds taskset -c 0 "$z3k" "${now_args[@]}" >>now-turn.txt
    eval "$prepare"
    nanoseconds taskset -c 0 "$before" "${then_args[@]}" >>then-turn.txt
  done
  report "$label" "$(ratio "$(median_line <now-turn.txt)" "$(median_line <then-turn.txt)")" 1.0 x
}

# The encode of a file small enough that starting up, the buffers and the threads count
# as much as the coding: z3k and base64 without a shell (which would cost as much as the
# work), base64's output and z3k's console lines going to one file.
bench_short() {  # bench_short NAME FILE TARGET
  local name=$1 file=$2 target=$3 upper dir=out-$1
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(basename "$file" .bin | tr a-z A-Z)
  rm -rf "$dir" "old-$name" && mkdir "$dir" "old-$name"
  echo
  echo "== $name ($(size_of "$file") bytes): start-up, buffers and threads"
  local -a cmds=(-n z3k "$z3k E $file Y $dir"
    -n base64 "base64 $file"
    -n "z3k on 1 core" "$one_core $z3k E $file Y $dir"
    -n "base64 on 1 core" "$one_core base64 $file")
  local saved=("${hyperfine_options[@]}")
  hyperfine_options=(-N --output=./short.out --runs $((runs * 20)) --warmup 10)
  measure "$name.csv" "rm -f $dir/$upper.Z3K old-$name/$upper.Z3K" "${cmds[@]}"
  hyperfine_options=("${saved[@]}")
  local z3k_t b64_t z3k_1 b64_1
  z3k_t=$(median_of "$name.csv" z3k)
  b64_t=$(median_of "$name.csv" base64)
  z3k_1=$(median_of "$name.csv" "z3k on 1 core")
  b64_1=$(median_of "$name.csv" "base64 on 1 core")
  inform "encode z3k / base64 ms" "$(mawk -v a="$z3k_t" -v b="$b64_t" 'BEGIN { printf "%.2f/%.2f", a * 1000, b * 1000 }')" ""
  report "$name encode time / base64" "$(ratio "$z3k_t" "$b64_t")" "$target" x
  inform "$name encode time / base64 on 1 core" "$(ratio "$z3k_1" "$b64_1")" x
  if [ -n "$before" ]; then
    in_turn "$name encode time / before, 1 core, in turn" 21 \
      "rm -f $dir/$upper.Z3K old-$name/$upper.Z3K" "E $file Y $dir" "E $file Y old-$name"
  fi
  report "peak memory, $name encode" "$(rm -f "$dir/$upper.Z3K" && peak_kib "$z3k" E "$file" Y "$dir")" 16384 KiB
  return 0
}

# The encode over the output of an earlier encode: the new text goes to a temporary that
# is synced and renamed over the old one, against base64 writing over its old output.
bench_replace() {  # bench_replace KIND
  local kind=$1 file=$1.bin upper
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(echo "$1" | tr a-z A-Z)
  echo
  echo "== $kind over its old output ($(size_of "$file") bytes)"
  "$z3k" E "$file" Y "out-$kind" >/dev/null
  base64 "$file" >"$kind.b64"
  local -a cmds=(-n z3k "$z3k E $file Y out-$kind"
    -n base64 "base64 $file > $kind.b64"
    -n "z3k on 1 core" "$one_core $z3k E $file Y out-$kind"
    -n "base64 on 1 core" "$one_core base64 $file > $kind.b64")
  measure "replace-$kind.csv" "true" "${cmds[@]}"
  local z3k_t b64_t z3k_1 b64_1
  z3k_t=$(median_of "replace-$kind.csv" z3k)
  b64_t=$(median_of "replace-$kind.csv" base64)
  z3k_1=$(median_of "replace-$kind.csv" "z3k on 1 core")
  b64_1=$(median_of "replace-$kind.csv" "base64 on 1 core")
  report "encode over the old output time / base64" "$(ratio "$z3k_t" "$b64_t")" 0.5 x
  inform "the same on 1 core" "$(ratio "$z3k_1" "$b64_1")" x
  if [ -n "$before" ]; then
    "$before" E "$file" Y "old-$kind" >/dev/null
    in_turn "encode over the old output / before, 1 core, in turn" 5 "true" \
      "E $file Y out-$kind" "E $file Y old-$kind"
  fi
  report "peak memory, encode over the old output" "$(peak_kib "$z3k" E "$file" Y "out-$kind")" 16384 KiB
}

# The split of an encoded text into pieces of 100 K (1400 lines each), against split -l
# 1400, both into directories emptied before every run.
bench_split() {  # bench_split KIND
  local kind=$1 upper text pieces
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(echo "$1" | tr a-z A-Z)
  text=out-$kind/$upper.Z3K
  "$z3k" E "$kind.bin" Y "out-$kind" >/dev/null
  rm -rf "pieces-$kind" "lines-$kind" "old-pieces-$kind"
  mkdir -p "pieces-$kind" "lines-$kind" "old-pieces-$kind"
  echo
  echo "== split of $text ($(size_of "$text") bytes) into pieces of 100 K"
  local -a cmds=(-n z3k "$z3k S $text 100 pieces-$kind"
    -n split "split -l 1400 $text lines-$kind/x"
    -n "z3k on 1 core" "$one_core $z3k S $text 100 pieces-$kind"
    -n "split on 1 core" "$one_core split -l 1400 $text lines-$kind/x")
  local clear="rm -f pieces-$kind/* lines-$kind/* old-pieces-$kind/*"
  measure "split-$kind.csv" "$clear" "${cmds[@]}"
  eval "$clear"
  "$z3k" S "$text" 100 "pieces-$kind" >/dev/null
  split -l 1400 "$text" "lines-$kind/x"
  pieces=$(find "pieces-$kind" -type f | wc -l)
  [ "$pieces" -eq "$(find "lines-$kind" -type f | wc -l)" ] ||
    { echo "z3k.sh: z3k and split cut $text into different numbers of pieces" >&2; exit 1; }
  if [ -n "$before" ]; then
    "$before" S "$text" 100 "old-pieces-$kind" >/dev/null
    diff -r "pieces-$kind" "old-pieces-$kind" >/dev/null ||
      { echo "z3k.sh: the pieces of $kind differ from the earlier z3k's" >&2; exit 1; }
  fi
  local z3k_t split_t z3k_1 split_1
  z3k_t=$(median_of "split-$kind.csv" z3k)
  split_t=$(median_of "split-$kind.csv" split)
  z3k_1=$(median_of "split-$kind.csv" "z3k on 1 core")
  split_1=$(median_of "split-$kind.csv" "split on 1 core")
  inform "pieces" "$pieces" ""
  report "split time / split -l 1400" "$(ratio "$z3k_t" "$split_t")" 1.5 x
  inform "split time / split -l 1400 on 1 core" "$(ratio "$z3k_1" "$split_1")" x
  if [ -n "$before" ]; then
    in_turn "split time / before, 1 core, in turn" 5 "$clear" \
      "S $text 100 pieces-$kind" "S $text 100 old-pieces-$kind"
  fi
  eval "$clear"
  report "peak memory, split" "$(peak_kib "$z3k" S "$text" 100 "pieces-$kind")" 16384 KiB
}

for kind in $kinds; do bench_kind "$kind"; done
for kind in $kinds; do bench_replace "$kind"; done
for kind in $kinds; do bench_split "$kind"; done
bench_short small small.bin 1.2
bench_short mid-random mid-random.bin 1.0
bench_short mid-text mid-text.bin 1.0
echo
echo "load after: $(uptime)"
