#!/usr/bin/env bash
# Makes the pictures of gridmap's page in docs/: the sample station's histories drawn by
# gridmap and shot by headless Chromium, at the width of a screen (docs/gridmap.png) and
# of a phone (docs/gridmap-phone.png), and the calendar of ten months of a sample log
# (docs/gridmap-calendar.png). Needs chromium; faketime, when installed, fixes the time
# the page says it was made, so that the same build makes the same pictures.
#
# Usage: tools/gridmap_screenshot.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bin=$build/bin
for program in gridmap kqtr conhist sampletree samplelog; do
  [ -x "$bin/$program" ] || { echo "$0: build the suite first ($bin/$program is missing)" >&2; exit 2; }
done
command -v chromium >/dev/null || { echo "$0: chromium is not installed" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gridmap-shot.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export DOS_ROOT=$scratch/c
bash "$top/tools/samplestation.sh" "$bin" "$DOS_ROOT" 42 2026-03-22 >/dev/null
cd "$DOS_ROOT/msys"
"$bin/kqtr" "$scratch/kqtr.txt"
"$bin/conhist" "$scratch/conhist.txt" >/dev/null
"$bin/samplelog" --seed 42 --days 300 --start 2026-01-01 --per-day 300 "$scratch/msys.log"
made_at() {  # gridmap's run at a fixed time where faketime is there
  if command -v faketime >/dev/null; then
    faketime '2026-11-01 06:30:00' "$@"
  else
    "$@"
  fi
}
made_at "$bin/gridmap" -o "$scratch/grids.html" kqtrhist.qvx mconhist.qvx
(cd "$scratch" && made_at "$bin/gridmap" --log msys.log -o calendar.html)

shoot() {  # page width height picture
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --hide-scrollbars
               --user-data-dir="$scratch/profile-$2-$(basename "$4")" --window-size="$2,$3"
               --screenshot="$4")
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  HOME=$scratch chromium "${flags[@]}" "file://$scratch/$1" >/dev/null 2>&1
}
mkdir -p "$top/docs"
shoot grids.html 1280 1250 "$top/docs/gridmap.png"
shoot grids.html 390 1100 "$top/docs/gridmap-phone.png"
shoot calendar.html 1280 900 "$top/docs/gridmap-calendar.png"
echo "docs/gridmap.png, docs/gridmap-phone.png and docs/gridmap-calendar.png made in $scratch"
