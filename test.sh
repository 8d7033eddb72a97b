#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the main build with the
# Qt views (on a virtual display when xvfb-run is there, else offscreen), a
# second build of the non-GUI tests under Address- and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target when clang
# is there. One line per stage; everything else goes to log files under
# build/logs, and a failure prints what failed in full.
#   FUZZ_SECONDS=N   seconds per fuzz target (default 30; 0 skips fuzzing)
#   JOBS=N           parallel build and test jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"
failed=0

# Qt wants a private runtime directory; a session without one gets its own.
runtime=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/velmora-runtime-XXXXXX")
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR="$runtime"
  trap 'rm -rf "$runtime"' EXIT
fi

seconds_since() { echo $(( $(date +%s) - $1 )); }

# step NAME LOG COMMAND...: runs the command with its output in LOG and
# prints one line; a failed step prints its log.
step() {
  local name=$1 log=$2 start
  shift 2
  start=$(date +%s)
  if "$@" >"$log" 2>&1; then
    printf '%-38s ok (%ss, log: %s)\n' "$name" "$(seconds_since "$start")" "$log"
    return 0
  fi
  printf '%-38s FAILED (%ss, log: %s)\n' "$name" "$(seconds_since "$start")" "$log"
  cat "$log"
  return 1
}

# Prints, from a ctest log written with --output-on-failure, each failed
# test's line and its whole output.
failed_tests_output() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 ~ /\*\*\*/) }
    /^ *Start +[0-9]+:/ { show = 0 }
    /^[0-9]+% tests passed/ { show = 0 }
    show { print }
  ' "$1"
}

# test_count total|failed LOG: from ctest's "N% tests passed, F tests failed out of T".
test_count() {
  local line
  line=$(grep -E '^[0-9]+% tests passed' "$2" | tail -n 1 || true)
  [ -n "$line" ] || { echo "?"; return; }
  case $1 in
    total) echo "${line##* out of }" ;;
    failed) echo "$line" | sed 's/.*, \([0-9]*\) tests\{0,1\} failed.*/\1/' ;;
  esac
}

# tests NAME BUILD_DIR LOG TIMEOUT [RUNNER...]: runs a build's ctest.
tests() {
  local name=$1 dir=$2 log=$3 timeout=$4 start summary
  shift 4
  start=$(date +%s)
  if "$@" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-label-summary --timeout "$timeout" \
       >"$log" 2>&1; then
    printf '%-38s ok, %s tests (%ss, log: %s)\n' "$name" "$(test_count total "$log")" \
      "$(seconds_since "$start")" "$log"
    return 0
  fi
  printf '%-38s FAILED, %s of %s tests failed (%ss, log: %s)\n' "$name" "$(test_count failed "$log")" \
    "$(test_count total "$log")" "$(seconds_since "$start")" "$log"
  failed_tests_output "$log"
  sed -n '/^The following tests FAILED:/,$p' "$log"
  return 1
}

# fuzz_target BINARY: runs one fuzz target for FUZZ_SECONDS and prints one
# line; a crash prints the fuzzer's report.
fuzz_target() {
  local f=$1 name log rc=0 runs cov
  local dict=() corpus
  name=$(basename "$f")
  log="$logs/fuzz/$name.log"
  [ -f fuzz/wire.dict ] && dict=(-dict=fuzz/wire.dict)
  # New inputs go to the build's corpus; the committed seeds are read too.
  corpus=("build/fuzz/corpus/$name")
  mkdir -p "${corpus[0]}"
  [ -d "fuzz/corpus/$name" ] && corpus+=("fuzz/corpus/$name")
  "$f" -max_total_time="$fuzz_seconds" -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="build/fuzz/crashes/$name-" "${corpus[@]}" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs in.*/\1/p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$log" | tail -n 1)
  cov=$(grep -o ' cov: [0-9]*' "$log" | tail -n 1 | tr -dc '0-9')
  if [ "$rc" -eq 0 ]; then
    printf '%-38s ok, %s runs, coverage %s, 0 crashes (log: %s)\n' "$name" "${runs:-?}" "${cov:-?}" "$log"
    return 0
  fi
  printf '%-38s FAILED, %s runs, coverage %s, 1 crash (log: %s)\n' "$name" "${runs:-?}" "${cov:-?}" "$log"
  # The report and the crashing input's file, without the progress lines.
  grep -v -E '^#[0-9]+[[:space:]]' "$log"
  return 1
}

echo "Logs: $(pwd)/$logs"

if step "main build" "$logs/build-default.log" \
     bash -c "cmake --preset default && cmake --build --preset default -j $jobs"; then
  runner=(env QT_QPA_PLATFORM=offscreen)
  command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
  tests "main tests" build/default "$logs/ctest-default.log" 300 "${runner[@]}" || failed=1
else
  failed=1
fi

if step "sanitizer build (address, undefined)" "$logs/build-asan.log" \
     bash -c "cmake --preset asan && cmake --build --preset asan -j $jobs"; then
  tests "sanitizer tests" build/asan "$logs/ctest-asan.log" 600 \
    env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 || failed=1
else
  failed=1
fi

if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  if step "fuzz build" "$logs/build-fuzz.log" \
       bash -c "cmake --preset fuzz && cmake --build --preset fuzz -j $jobs"; then
    mkdir -p "$logs/fuzz" build/fuzz/corpus build/fuzz/crashes
    for f in build/fuzz/fuzz/fuzz_*; do
      [ -x "$f" ] || continue
      fuzz_target "$f" || failed=1
    done
  else
    failed=1
  fi
fi

if [ -d build/default/artifacts ]; then
  echo "Screenshots and other artifacts: $(pwd)/build/default/artifacts"
fi
if [ "$failed" -ne 0 ]; then
  echo "Some stages failed; the logs are in $(pwd)/$logs."
  exit 1
fi
echo "All tests passed."
