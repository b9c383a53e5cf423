#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into build-fuzz/, and runs each one SECONDS
# seconds (default 5) from its seed corpus in tests/fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      (targets: date fullname line_item keys single)
#
# With FUZZ_BUILD_DIR set, the targets already built there are run and
# nothing is built (the test suite does this with build/fuzz). Inputs that the
# fuzzer finds are kept in <build>/found/<target>/ (the seed corpus is never
# written); a failing input is saved as <build>/artifacts/<target>-crash-...
# Exits 1 when a target fails, 0 when clang++ is missing (nothing to run).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true

if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build=$FUZZ_BUILD_DIR
else
  clang=$(command -v clang++ || command -v clang++-14 || true)
  if [ -z "$clang" ]; then
    echo "fuzz: no clang++, skipped"
    exit 0
  fi
  build=build-fuzz
  cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_CXX_FLAGS= >/dev/null
  cmake --build "$build" -j2 >/dev/null
fi

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$build/targets.txt"; fi
mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  found="$build/found/$t"
  mkdir -p "$found"
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$found" "tests/fuzz/corpus/$t" \
      >"$build/$t.log" 2>&1; then
    tail -n 40 "$build/$t.log"
    failed+=("$t")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/$t.log" | tail -n 1 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (logs in $build/, inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzz: no finding"
