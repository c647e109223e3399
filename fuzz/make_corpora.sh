#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets, one directory per target, from the sample
# makers and the programs themselves (a normal g++ build of them, brought up to date).
#
# Usage: bash fuzz/make_corpora.sh OUT_DIR [TOOLS_BUILD_DIR]
#   OUT_DIR/<target>/...   seeds for fuzz_<target>
# The seeds are small (a few kilobytes), so that the targets run fast; the small seeds
# kept in fuzz/seeds/ are copied in as well.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT_DIR [TOOLS_BUILD_DIR]" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=${2:-$root/build-fuzzseed}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DQVX_TESTS=OFF
  cmake --build "$build" -j"$(nproc)" --target samplelog sampletree z3k conhist kqtr
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
bin=$build/bin

# The line that parts a multi-part input (fuzz::kPartSeparator).
sep=$'\n--8<--\n'
# Layout bytes: "0" reads the text as it is, "\xa0" pushes it across a buffer refill.
plain='0'
across=$'\xa0'

targets=(base95 decode combine log_line kqtr_history conhist_history kwb_lines message_header
  control_file stored_message gridmap_input check_inputs
  gridmap_calendar)
for target in "${targets[@]}"; do
  mkdir -p "$out/$target"
  if [ -d "$here/seeds/$target" ]; then cp "$here/seeds/$target"/* "$out/$target/"; fi
done

# --- logs: a few short ones, with and without the damaged lines the maker adds.
for seed in 1 2 3; do
  "$bin/samplelog" --seed "$seed" --lines 60 --start 1991-12-30 "$work/log$seed" >/dev/null
done
"$bin/samplelog" --seed 4 --lines 60 --no-damage "$work/log4" >/dev/null
for n in 1 2 3 4; do
  log=$work/log$n
  stamp=$(sed -n '20p' "$log" | cut -c1-24)
  { printf '%s' "$plain"; printf '0\r\n'; cat "$log"; } >"$out/log_line/log$n"
  { printf '%s' "$plain"; printf '%s\r\n' "$stamp"; cat "$log"; } >"$out/log_line/resume$n"
  { printf '%s' "$across"; printf '%s\r\n' "$stamp"; cat "$log"; } >"$out/log_line/across$n"
  { printf '%s' "$plain"; cat "$log"; } >"$out/check_inputs/log$n"
  { printf '%s' "$across"; cat "$log"; } >"$out/check_inputs/across$n"
  { printf 'Dec 30\nJan 01\nQK1\x07\n'; cat "$log"; } >"$out/kwb_lines/log$n"
  { printf 'Jun 01\nJun 01\nMSGFWD\n\x01\n'; cat "$log"; } >"$out/kwb_lines/bull$n"
  { printf '%s' "$plain"; cat "$log"; } >"$out/gridmap_calendar/log$n"
done

# --- histories: what kqtr and conhist write after one run, alone and with a later log.
for n in 1 2 3; do
  run=$work/run$n
  mkdir -p "$run"
  head -n 40 "$work/log$n" >"$run/msys.log"
  (cd "$run" && "$bin/kqtr" report >/dev/null && "$bin/conhist" report >/dev/null)
  tail -n 20 "$work/log$n" >"$run/later.log"
  cp "$run/kqtrhist.qvx" "$out/kqtr_history/history$n"
  { cat "$run/kqtrhist.qvx"; printf '%s' "$sep"; cat "$run/msys.log" "$run/later.log"; } \
    >"$out/kqtr_history/history_log$n"
  cp "$run/mconhist.qvx" "$out/conhist_history/history$n"
  { cat "$run/mconhist.qvx"; printf '%s' "$sep"; cat "$run/msys.log" "$run/later.log"; } \
    >"$out/conhist_history/history_log$n"
done
{ printf '0\r\n'; printf '%s' "$sep"; cat "$work/log1"; } >"$out/kqtr_history/new_log"
{ printf '0\r\n1\r\n'; printf '%s' "$sep"; cat "$work/log1"; } >"$out/conhist_history/new_log"

# --- message files and the control file.
"$bin/sampletree" --root "$work/tree" --seed 5 --dirs 2 --messages 6 --today 2024-05-01 >/dev/null
cp "$work/tree/msys/pas/q7files.dat" "$out/control_file/q7files.dat"
i=0
for message in "$work/tree/msys/mail.bak"/MSG*/*; do
  i=$((i + 1))
  sed -n '2p' "$message" >"$out/message_header/header$i"
  { printf '%s' "$plain"; head -c 3000 "$message"; } >"$out/stored_message/message$i"
  { printf '%s' "$across"; head -c 3000 "$message"; } >"$out/stored_message/across$i"
  { printf '%s' "$plain"; cat "$work/tree/msys/pas/q7files.dat"; printf '%s' "$sep"; head -c 3000 "$message"; } \
    >"$out/stored_message/selected$i"
done

# --- the codec: encoded texts, their bodies and split pieces of files of a few sizes.
enc=$work/enc
mkdir -p "$enc/out"
head -c 700 /dev/urandom >"$enc/random.bin"
head -c 100 "$work/log1" >"$enc/text.txt"
printf '' >"$enc/empty.dat"
printf 'A' >"$enc/one.dat"
head -c 3000 /dev/urandom >"$enc/split.bin"
for file in random.bin text.txt empty.dat one.dat split.bin; do
  (cd "$enc" && DOS_ROOT=$enc "$bin/z3k" E "$file" Y "$enc/out" >/dev/null)
done
for encoded in "$enc/out"/*.Z3K; do
  name=$(basename "$encoded" .Z3K)
  { printf '%s' "$plain"; cat "$encoded"; } >"$out/decode/$name"
  { printf '%s' "$across"; cat "$encoded"; } >"$out/decode/${name}_across"
  { printf '%s' "$plain"; printf 'From: QK2PR\r\nSubject: file\r\n\r\n'; cat "$encoded"; } \
    >"$out/decode/${name}_mail"
  sed -n '2,$p' "$encoded" | head -n -1 | tr -d '\r\n' >"$out/base95/$name"
done
mkdir -p "$enc/pieces"
for encoded in SPLIT.Z3K TEXT.Z3K; do
  (cd "$enc/out" && DOS_ROOT=$enc "$bin/z3k" S "$encoded" 1 "$enc/pieces" >/dev/null)
done
for base in SPLIT TEXT; do
  for layout in plain across; do
    {
      printf '%s' "${!layout}"
      first=1
      for piece in "$enc/pieces/$base".[0-9][0-9][0-9]; do
        [ $first -eq 1 ] || printf '%s' "$sep"
        first=0
        cat "$piece"
      done
    } >"$out/combine/${base}_$layout"
  done
done

for target in "${targets[@]}"; do
  # shellcheck disable=SC2012 # a count of entries; their names do not matter
  echo "$target: $(ls "$out/$target" | wc -l) seeds"
done
