#!/usr/bin/env bash
# Configures and builds everything into build/, the tests too (also when
# scripts/main.sh configured build/ without them).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DQUORVEL_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
