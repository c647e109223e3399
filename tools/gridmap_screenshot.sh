#!/usr/bin/env bash
# Makes the pictures of gridmap's page in docs/: the sample station's histories drawn by
# gridmap and shot by headless Chromium, at the width of a screen (docs/gridmap.png) and
# of a phone (docs/gridmap-phone.png). Needs chromium; faketime, when installed, fixes the
# time the page says it was made, so that the same build makes the same pictures.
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
if command -v faketime >/dev/null; then
  faketime '2026-03-22 06:30:00' "$bin/gridmap" -o "$scratch/grids.html"
else
  "$bin/gridmap" -o "$scratch/grids.html"
fi

shoot() {  # width height picture
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --hide-scrollbars
               --user-data-dir="$scratch/profile-$1" --window-size="$1,$2" --screenshot="$3")
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  HOME=$scratch chromium "${flags[@]}" "file://$scratch/grids.html" >/dev/null 2>&1
}
mkdir -p "$top/docs"
shoot 1280 1250 "$top/docs/gridmap.png"
shoot 390 1100 "$top/docs/gridmap-phone.png"
echo "docs/gridmap.png and docs/gridmap-phone.png made from $scratch/grids.html"
