#!/usr/bin/env bash
# Serves the page that runs QUORVEL.EXE and ZOVEZ.EXE on a PC emulated in
# the browser (build/web), on this machine only, after building it when it
# is missing or older than its sources (scripts/build.sh, or the web target
# of a build/ made with the tests).
#
#   scripts/web.sh [PORT]     (default 8080; stop with Ctrl-C)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
if [ ! -f build/web/index.html ] || [ ! -f build/CMakeCache.txt ] ||
   ! grep -q '^QUORVEL_TESTS:BOOL=ON' build/CMakeCache.txt; then
  bash scripts/build.sh
else
  cmake --build build --target web -j"$(nproc)"
fi
echo
echo "The page: http://127.0.0.1:$port/   (Ctrl-C to stop)"
echo
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
