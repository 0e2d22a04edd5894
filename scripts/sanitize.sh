#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $REELMONT_ASAN_DIR) and runs the whole suite under them. Leak detection is on
# for the logic tests; the window and media tests run Qt's GUI, GStreamer, Mesa and Chromium,
# whose one-off allocations at exit are not ours to chase, so they run with it off. The
# stand-in's own Python tests (label service) hold none of our code and are left out.
# Extra arguments go to ctest (e.g. -R Prefs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${REELMONT_ASAN_DIR:-build-asan}

start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DREELMONT_SANITIZE=address,undefined \
    -DREELMONT_BENCH=OFF -DREELMONT_WERROR=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
built=$(date +%s)
echo "sanitize: build took $((built - start)) s"

common="abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1"
common+=":check_initialization_order=1:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

# A test that misses one of its timing bounds under the sanitizers' slowdown gets a second
# run; a sanitizer report fails the stage whatever the second run does.
reports() {
    if grep -E -l "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer" \
        "$build"/Testing/Temporary/LastTest*.log >/dev/null 2>&1; then
        echo "sanitize: sanitizer reports in these tests:"
        grep -E -B2 -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$build"/Testing/Temporary/LastTest*.log | head -200
        return 1
    fi
}
status=0
ASAN_OPTIONS="$common:detect_leaks=1" ctest --test-dir "$build" --output-on-failure \
    -j "$(nproc)" --repeat until-pass:2 -L logic "$@" || status=1
reports || status=1
# The window tests must pass as well.
ASAN_OPTIONS="$common:detect_leaks=0" ctest --test-dir "$build" --output-on-failure \
    -j "$(nproc)" --repeat until-pass:2 -LE "^(logic|service|media)$" "$@" || status=1
reports || status=1
# The media tests play real video under X and measure wall-clock bounds (a movie closed within
# 2 s of its give-up time, a step within 30 ms) that the instrumented build cannot always meet:
# they run for the sanitizers' sake, and only a report fails them here. The web view's test is
# left out: Chromium inside Qt WebEngine is not built for AddressSanitizer. The playback window's
# test still starts the web engine for a YouTube row, and Chromium frees one of its own objects
# through a pointer to a smaller type (in ~WebContentsAdapter); AddressSanitizer cannot suppress
# that check for one library, so it is off for the media tests only.
ASAN_OPTIONS="$common:detect_leaks=0:new_delete_type_mismatch=0" ctest --test-dir "$build" \
    --output-on-failure -j "$(nproc)" -L media -E "^YouTubePlayback$" "$@" ||
    echo "sanitize: timing bounds missed under the sanitizers (not counted unless reported above)"
reports || status=1
echo "sanitize: tests took $(($(date +%s) - built)) s"
exit $status
