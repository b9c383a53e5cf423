#!/usr/bin/env bash
# Installs the Debian packages of one or both sets, when missing (Debian 12
# and 13: every name exists in both).
#
#   scripts/setup.sh [programs] [tests]      (default: both)
#   scripts/setup.sh --list SET              names the packages of SET
#
# programs: what building and running the Linux programs needs, the main job
#           (scripts/main.sh): the compilers, CMake, unshare. Installed without
#           the packages they only recommend.
# tests:    what the tests, the DOS release, the static checks and the
#           benchmark need on top (scripts/test.sh installs both sets).
set -euo pipefail
programs=(g++ binutils cmake make util-linux coreutils gzip)
tests=(pkg-config libgtest-dev libvterm-dev
       # the DOS programs in DOSBox, the DOS release (zip, floppy images), the
       # console font of the README's pictures
       dosbox python3 zip unzip mtools console-setup-linux
       # the release: package, its check, man pages (cpack, lintian, man -l)
       dpkg-dev lintian mandoc groff man-db
       # the benchmark (bench/run.sh: GNU time for the resident memory, strace)
       time strace
       # the static checks and the fuzz targets (libFuzzer of the default clang)
       clang libclang-rt-dev clang-tidy clang-format cppcheck
       # the page that runs the DOS programs in a browser: its npm packages
       # (npm ci, by the build) and its tests in headless chromium
       nodejs npm chromium)

if [ "${1:-}" = --list ]; then
  case ${2:-} in
    programs) printf '%s\n' "${programs[@]}" ;;
    tests) printf '%s\n' "${tests[@]}" ;;
    *) echo "setup.sh: --list programs|tests" >&2; exit 2 ;;
  esac
  exit 0
fi
[ $# -gt 0 ] || set -- programs tests
for set in "$@"; do
  case $set in
    programs | tests) ;;
    *) echo "setup.sh: unknown set '$set' (programs, tests)" >&2; exit 2 ;;
  esac
done
# install_set OPTION PACKAGE...: installs the missing ones of PACKAGE...;
# OPTION is --no-install-recommends or empty. A package that an installed
# one provides is there (npm, in the nodejs of other archives than Debian's).
install_set() {
  local recommends=$1 p
  shift
  local missing=() provided
  provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
             awk -F'|' '$1 ~ /^ii/ { n = split($2, a, ","); for (i = 1; i <= n; i++) { sub(/^ +/, "", a[i]); sub(/ .*/, "", a[i]); print a[i] } }')
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      grep -qxF "$p" <<<"$provided" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  if [ -z "${updated:-}" ]; then $sudo apt-get update -qq; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $recommends "${missing[@]}" </dev/null
}
for set in "$@"; do
  case $set in
    programs) install_set --no-install-recommends "${programs[@]}" ;;
    tests) install_set "" "${tests[@]}" ;;
  esac
done
