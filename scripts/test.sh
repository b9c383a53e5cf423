#!/usr/bin/env bash
# Installs what is missing (both sets of scripts/setup.sh), builds, runs
# every test and the static checks (scripts/lint.sh); then builds and runs
# the whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (the debug preset, build-debug/), where any
# finding fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh programs tests
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" </dev/null
bash scripts/lint.sh build
cmake --preset debug >/dev/null
cmake --build build-debug -j"$(nproc)"
ctest --test-dir build-debug --output-on-failure -j"$(nproc)" </dev/null
