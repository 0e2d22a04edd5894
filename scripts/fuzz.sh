#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) into build-fuzz/ and runs each one for a bounded time, starting from its seed corpus.
# A crash, a sanitizer report, a failed check, a time-out or running out of memory fails the run
# and leaves the input under build-fuzz/artifacts/<target>/ (copy it to fuzz/regressions/<target>/
# once fixed).
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 40 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${REELMONT_FUZZ_DIR:-build-fuzz}
seconds=${1:-40}
shift || true

start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DREELMONT_FUZZ=ON -DREELMONT_TESTS=OFF \
    -DREELMONT_BENCH=OFF -DREELMONT_WERROR=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(sed -n '/^set(REELMONT_FUZZ_TARGETS$/,/^)/s/^ *\([a-z_]*\) *$/\1/p' fuzz/CMakeLists.txt | grep .)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
echo "fuzz: build took $(($(date +%s) - start)) s"

# A world of its own, as the tests have: the preferences and settings targets write files.
# In memory where possible: the savers sync each file to disk, which would make most of a run
# waiting for the disk.
shm=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
work=$(mktemp -d "$shm/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for t in "${targets[@]}"; do
    corpus=$work/corpus/$t
    artifacts=$root/$build/artifacts/$t/
    mkdir -p "$corpus" "$artifacts"
    max_len=8192
    # Room to cross the socket's size limit (64 KiB).
    [ "$t" = file_socket ] && max_len=70000
    seeds=(fuzz/corpus/$t)
    [ -d fuzz/regressions/$t ] && seeds+=(fuzz/regressions/$t)
    log=$work/$t.log
    if "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len=$max_len -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        echo "fuzz: $t: ${runs:-?} executions in $seconds s, $cov, no failure"
    else
        status=1
        echo "fuzz: $t FAILED; input kept in $artifacts"
        tail -n 60 "$log"
    fi
done
echo "fuzz: took $(($(date +%s) - start)) s"
exit $status
