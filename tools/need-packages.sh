#!/bin/sh
# Makes sure that the Debian packages a job needs are installed: run as root, it installs
# the missing ones (after apt-get update); run as another user, it prints the one
# apt-get line that would install them and fails.
#
# Usage: need-packages.sh build|tests|package|ci
#   build    what building the programs takes (the demo)
#   tests    that, and what the tests take
#   package  what building takes, and what cpack needs for the Debian package
#   ci       all of that, and what the continuous-integration run takes besides
set -eu

build="cmake g++ make libncurses-dev"
tests="$build libgtest-dev faketime tzdata tmux groff-base strace chromium libxml2-utils imagemagick python3"
package="$build dpkg-dev file"
ci="$tests dpkg-dev file mawk hyperfine sharutils clang libclang-rt-14-dev clang-format clang-tidy lintian shellcheck"

case "${1:-}" in
  build) wanted=$build ;;
  tests) wanted=$tests ;;
  package) wanted=$package ;;
  ci) wanted=$ci ;;
  *)
    echo "usage: $0 build|tests|package|ci" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "need-packages.sh: not a Debian system; make sure these are installed: $wanted" >&2
  exit 0
fi

missing=""
for package in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some Debian packages are missing; install them as root with:" >&2
  echo "  apt-get install -y$missing" >&2
  exit 1
fi
echo "Installing:$missing"
apt-get update -q
# shellcheck disable=SC2086 # the list is split into words on purpose: one package a word
DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
