#!/bin/sh
# Checks manual pages: each must render with groff without a single warning, hold the
# sections a sysop looks for, and carry no backslash that groff would take as an escape
# of its own (DOS paths are full of backslashes, and some escapes, such as \d, are
# swallowed without a warning).
#
# Usage: check_pages.sh PAGE...   Exit status 0 when every page passes, 1 otherwise.

required_sections='NAME
SYNOPSIS
DESCRIPTION
FILES
ENVIRONMENT
EXIT STATUS
EXAMPLES
SEE ALSO'

if ! command -v groff >/dev/null 2>&1; then
  echo "check_pages.sh: groff is not installed; install the Debian package groff-base" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  echo "check_pages.sh: no pages given" >&2
  exit 1
fi

failed=0
fail() {
  printf '%s: %s\n' "$1" "$2" >&2
  failed=1
}

for page in "$@"; do
  if [ ! -r "$page" ]; then
    fail "$page" "cannot be read"
    continue
  fi

  # groff's own verdict, on the default device and on the terminal device man(1) uses.
  for device in "" utf8; do
    if [ -n "$device" ]; then
      messages=$(groff -man -ww -z -T"$device" "$page" 2>&1)
    else
      messages=$(groff -man -ww -z "$page" 2>&1)
    fi
    status=$?
    if [ $status -ne 0 ] || [ -n "$messages" ]; then
      fail "$page" "groff ${device:+-T$device }reports (exit $status):"
      printf '%s\n' "$messages" | sed 's/^/    /' >&2
    fi
  done

  # Only plain ASCII, so that every device shows the same text.
  bad=$(LC_ALL=C grep -n '[^[:print:][:space:]]' "$page")
  [ -n "$bad" ] && fail "$page" "characters outside ASCII on line(s): $(printf "%s\n" "$bad" | cut -d: -f1 | tr '\n' ' ')"

  # Backslashes: after dropping escaped backslashes and comments, every remaining one must
  # start an escape from the small set the pages use.
  bad=$(sed -e 's/\\\\//g' -e 's/\\".*//' "$page" |
        grep -n -e '\\[^e&|^~ c0%:(*[f-]' -e '\\f[^BIRP([]')
  if [ -n "$bad" ]; then
    fail "$page" "backslash that is not a known escape (write \\e for a backslash):"
    printf '%s\n' "$bad" | sed 's/^/    /' >&2
  fi

  # The title line names the page's own program and section.
  file=$(basename "$page")
  name=${file%.*}
  section=${file##*.}
  title=$(sed -n 's/^\.TH[[:space:]]\{1,\}//p' "$page" | head -n 1)
  th_name=$(printf "%s\n" "$title" | awk '{ gsub(/"/, ""); print tolower($1) }')
  th_section=$(printf "%s\n" "$title" | awk '{ gsub(/"/, ""); print $2 }')
  if [ "$th_name" != "$name" ] || [ "$th_section" != "$section" ]; then
    fail "$page" ".TH names \"$th_name $th_section\", expected \"$name $section\" in some letter case"
  fi

  # The NAME section is one line "name \- what it does", as whatis and apropos expect.
  name_line=$(sed -n '/^\.SH[[:space:]]\{1,\}"\{0,1\}NAME"\{0,1\}[[:space:]]*$/{n;p;q;}' "$page")
  case "$name_line" in
    "$name \\- "?*) ;;
    *) fail "$page" "NAME line should read \"$name \\- ...\", found \"$name_line\"" ;;
  esac

  missing=$(echo "$required_sections" | while IFS= read -r wanted; do
    grep -q "^\\.SH[[:space:]]\\{1,\\}\"\\{0,1\\}$wanted\"\\{0,1\\}[[:space:]]*\$" "$page" ||
      printf '%s, ' "$wanted"
  done)
  [ -n "$missing" ] && fail "$page" "missing section(s): ${missing%, }"
done

exit $failed
