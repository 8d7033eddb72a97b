#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the main build with the
# Qt views (offscreen), a second build of the non-GUI tests under Address- and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target when clang is there.
#   FUZZ_SECONDS=N   seconds per fuzz target (default 30; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

echo "== main build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
runner=()
command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${runner[@]}" ctest --test-dir build/default -j "$jobs" --output-on-failure --timeout 300

echo "== sanitizer build (address, undefined)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  mkdir -p build/fuzz/corpus
  for f in build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    mkdir -p "build/fuzz/corpus/$name"
    echo "-- $name"
    "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build/fuzz/corpus/$name" 2>&1 | tail -n 3
  done
fi

if [ -d build/default/artifacts ]; then
  echo "Screenshots and other artifacts: $(pwd)/build/default/artifacts"
fi
echo "All tests passed."
