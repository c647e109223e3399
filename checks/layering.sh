#!/usr/bin/env bash
# The layering of the suite, checked on its sources:
#  - the POSIX and Linux headers are included only in platform/ (and in tests and the test
#    helpers, which set up the faults they test);
#  - platform's headers keep those includes to its .cpp files, so that they reach no one
#    who includes platform;
#  - no conditional compilation (#if, #ifdef, #ifndef) outside platform/;
#  - no compiler extensions (__attribute__, __builtin_ calls, SIMD intrinsics and their
#    headers) and no GNU C library extensions (memrchr, memmem, rawmemchr, strchrnul,
#    mempcpy) outside platform/: what is not standard C++ is a platform detail;
#  - curses only in the terminal backend files of z3k/screen/;
#  - nothing of common/ in z3k/ (z3k builds on platform alone), in its sources or in
#    what its CMake files link;
#  - z3k's screen layer only in the menu (menu*.h, menu*.cpp and their tests);
#  - platform/ includes nothing above it, common/ no program.
# Usage: layering.sh [SOURCE_DIR]. Prints every violation and exits 1 when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

programs='z3k|kwb|conhist|kqtr|q7files|q7ftool|bullist|zaptwins|msgsplit|hourlvl|gridmap'
system_headers='unistd|fcntl|dirent|signal|termios|sched|pthread|spawn|poll|pwd|grp|utime|fnmatch|glob|libgen|dlfcn|wait|sys/[a-z_/]+|linux/[a-z_/]+|netinet/[a-z_]+|arpa/[a-z_]+'
intrinsic_headers='[a-z]*intrin|arm_neon|arm_sve'
nonstandard_calls='__attribute__|__builtin_[a-z_0-9]+|_mm[0-9]*_[a-z_0-9]+|\b(memrchr|memmem|rawmemchr|strchrnul|mempcpy)\b'
curses_headers='curses|ncurses|ncursesw/[a-z_]+|term|panel|menu|form'
terminal_backend='^z3k/screen/terminal_(backend|glyphs|restore)\.(h|cpp)$'

# Every C++ source of the tree, build directories and hidden folders left out.
mapfile -t sources < <(find . \( -path './build*' -o -path './.*' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) -print |
  sed 's|^\./||' | LC_ALL=C sort)

failures=0
violation() {
  echo "$1: $2"
  failures=$((failures + 1))
}

# The lines of FILE that include a header matching the pattern, as "line: text".
includes() { grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*$2" "$1" || true; }

is_test_code() { [[ $1 =~ (^|/)tests/ || $1 =~ ^(testkit|faults|fuzz|bench)/ ]]; }

for file in "${sources[@]}"; do
  if [[ $file != platform/* ]] && ! is_test_code "$file"; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "system header outside platform/: ${hit#*:}"
    done < <(includes "$file" "<($system_headers)\.h>")
  fi
  if [[ $file == platform/*.h ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "system header in a platform header: ${hit#*:}"
    done < <(includes "$file" "<($system_headers)\.h>")
  fi
  if [[ $file != platform/* ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "conditional compilation outside platform/: ${hit#*:}"
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)\b' "$file" || true)
  fi
  if [[ $file != platform/* ]] && ! is_test_code "$file"; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "compiler or C library extension outside platform/: ${hit#*:}"
    done < <(grep -nE "$nonstandard_calls" "$file" | grep -vE '^[0-9]+:[[:space:]]*//' || true)
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "intrinsics header outside platform/: ${hit#*:}"
    done < <(includes "$file" "<($intrinsic_headers)\.h>")
  fi
  if ! [[ $file =~ $terminal_backend ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "curses outside the terminal backend: ${hit#*:}"
    done < <(includes "$file" "<($curses_headers)\.h>")
  fi
  if [[ $file == z3k/* ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "common/ in z3k/: ${hit#*:}"
    done < <(includes "$file" '"common/')
  fi
  # The build cannot keep the screen layer from the rest of z3k, as it lies in z3k's own
  # folder: only the menu and its tests link it.
  if [[ $file == z3k/* && $file != z3k/screen/* && ! $file =~ ^z3k/(tests/)?menu[a-z_]*\.(h|cpp)$ ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "screen layer outside z3k's menu: ${hit#*:}"
    done < <(includes "$file" '"z3k/screen/')
  fi
  if [[ $file == platform/* && $file != platform/tests/* ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "platform/ includes a layer above it: ${hit#*:}"
    done < <(includes "$file" "\"(common|testkit|$programs)/")
  fi
  if [[ $file == common/* && $file != common/tests/* ]]; then
    while IFS= read -r hit; do
      [[ -n $hit ]] && violation "$file:${hit%%:*}" "common/ includes a program: ${hit#*:}"
    done < <(includes "$file" "\"($programs)/")
  fi
done

# z3k's libraries and tests link nothing of common/.
while IFS= read -r cmake_file; do
  while IFS= read -r hit; do
    [[ -n $hit ]] && violation "$cmake_file:${hit%%:*}" "z3k/ links common: ${hit#*:}"
  done < <(grep -nE '(target_link_libraries|LIBS)[^#]*[[:space:]]common([[:space:])]|$)' "$cmake_file" || true)
done < <(find z3k -name CMakeLists.txt | LC_ALL=C sort)

if ((failures > 0)); then
  echo "$failures layering violation(s)"
  exit 1
fi
echo "layering: ${#sources[@]} sources checked, no violation"
