#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $REELMONT_ASAN_DIR) and runs the whole suite under them, each test once: a
# failed test fails the stage as a sanitizer report does. Leak detection is on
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

# Whole tests that cannot run under the sanitizers, with their reasons. A check inside another
# test that cannot hold in the instrumented build says so itself (REELMONT_SKIP_UNDER_SANITIZERS)
# and is skipped there; everything else must pass, once, as in the plain build.
skipped=(
    YouTubePlayback "Chromium inside Qt WebEngine is not built for AddressSanitizer"
    WaylandPlayback "weston, the renderer probe and the movie share two slowed cores: the probe
        outlasts its 5 s limit (so the raster path is not chosen) and the output's picture is read
        at the movie's pace"
)
exclude=""
for ((i = 0; i < ${#skipped[@]}; i += 2)); do
    echo "sanitize: skipping ${skipped[i]}: $(echo ${skipped[i + 1]})"
    exclude+="${exclude:+|}^${skipped[i]}\$"
done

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
    -j "$(nproc)" -L logic "$@" || status=1
reports || status=1
ASAN_OPTIONS="$common:detect_leaks=0" ctest --test-dir "$build" --output-on-failure \
    -j "$(nproc)" -LE "^(logic|service|media)$" "$@" || status=1
reports || status=1
# The playback window's tests start the web engine for a YouTube row, and Chromium frees one of
# its own objects through a pointer to a smaller type (in ~WebContentsAdapter); AddressSanitizer
# cannot suppress that check for one library, so it is off for the media tests only.
ASAN_OPTIONS="$common:detect_leaks=0:new_delete_type_mismatch=0" ctest --test-dir "$build" \
    --output-on-failure -j "$(nproc)" -L media -E "$exclude" "$@" || status=1
reports || status=1
echo "sanitize: tests took $(($(date +%s) - built)) s"
exit $status
