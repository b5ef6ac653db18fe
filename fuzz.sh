#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60), one after another.
#
#   ./fuzz.sh [SECONDS] [TARGET...]      e.g. ./fuzz.sh 5, ./fuzz.sh 600 fuzz_crd
#
# Each target starts from its seed corpus in fuzz/corpus/<target> and keeps what it learns
# in <build>/corpus/<target>. A finding (crash, sanitizer report, failed check) is saved as
# <build>/findings/<target>/crash-*, and the script ends with status 1 after the remaining
# targets have run. The last lines of each log (executions, coverage) are printed.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
shift || true
build=${KORAVIN_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${KORAVIN_FUZZ_JOBS:-2}

cxx=${CXX_FUZZ:-}
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-14 clang++-15 clang++-16; do
    if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
  done
fi
if [ -z "$cxx" ]; then
  ./scripts/ensure-packages.sh clang libclang-rt-dev
  cxx=clang++
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DKORAVIN_BUILD_FUZZ=ON -DKORAVIN_SANITIZE=ON \
  -DKORAVIN_BUILD_TESTS=OFF -DKORAVIN_BUILD_BENCH=OFF -DKORAVIN_BUILD_DIALOG=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "== $target: ${seconds} s"
  if "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
       -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" >"$log" 2>&1; then
    grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -n 1 || true
    grep -E 'stat::number_of_executed_units' "$log" || true
  else
    status=1
    echo "!! $target: finding, see $log and $findings/" >&2
    grep -E 'ERROR|check failed|runtime error|SUMMARY' "$log" | head -n 5 >&2 || true
  fi
done
exit $status
