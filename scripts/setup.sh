#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(g++ binutils cmake make pkg-config libgtest-dev libvterm-dev dosbox strace
          python3 zip unzip mtools console-setup-linux
          util-linux coreutils
          # the release: package, its check, man pages (cpack, lintian, man -l)
          dpkg-dev lintian mandoc groff man-db gzip
          # the benchmark (bench/run.sh: GNU time for the resident memory)
          time
          # the static checks and the fuzz targets
          clang libclang-rt-14-dev clang-tidy clang-format cppcheck)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
fi
