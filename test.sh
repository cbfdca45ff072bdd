#!/usr/bin/env bash
# Builds Tasklume with its tests and benchmarks and runs every test on a
# virtual X display; builds it again in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more; then builds the
# fuzzers with clang and runs each for a bounded time. Compiler warnings are
# errors in all three builds. Exits non-zero when anything failed.
#   TASKLUME_FUZZ_SECONDS=<n>  run time of each fuzzer (default 30)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source scripts/common.sh

started=$(date +%s)
jobs=2
fuzz_seconds=${TASKLUME_FUZZ_SECONDS:-30}

scripts/install-deps.sh test

# The builds keep the caller's own XDG folders: ccache finds its cache and
# its settings through XDG_CACHE_HOME and XDG_CONFIG_HOME, which the
# sandbox moves, and would otherwise build everything afresh each time.
caller_folders=()
for name in XDG_CACHE_HOME XDG_CONFIG_HOME; do
    if [[ -v $name ]]; then
        caller_folders+=("$name=${!name}")
    else
        caller_folders=(-u "$name" "${caller_folders[@]}")
    fi
done
build_with_caller_folders() { env "${caller_folders[@]}" cmake --build "$@"; }

echo "== Building build/ (Release, tests and benchmarks)"
failed=()
tl_configure build -DCMAKE_BUILD_TYPE=Release -DTASKLUME_BUILD_TESTS=ON -DTASKLUME_BUILD_BENCH=ON \
    -DTASKLUME_WERROR=ON
built=1
build_with_caller_folders build --parallel "$jobs" || { built=0; failed+=("build"); }

# The tests run in a sandbox of their own: a private virtual display with a
# window manager, a private session bus and private runtime and settings
# folders, so that they neither see nor touch the desktop of whoever runs
# them.
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-tests.XXXXXX")
cleanup() {
    tl_stop_session_bus
    tl_stop_virtual_display
    rm -rf "$sandbox"
}
trap cleanup EXIT
tl_start_virtual_display 1920x1080x24
mkdir -m 700 "$sandbox/runtime"
export DISPLAY=$TL_DISPLAY
export XDG_RUNTIME_DIR=$sandbox/runtime
export XDG_CONFIG_HOME=$sandbox/config
export XDG_CONFIG_DIRS=$sandbox/xdg
export XDG_DATA_HOME=$sandbox/data
export XDG_CACHE_HOME=$sandbox/cache
unset WAYLAND_DISPLAY SESSION_MANAGER
tl_start_session_bus

if ((built)); then
    echo "== Running the tests on the virtual display $DISPLAY"
    ctest --test-dir build --output-on-failure -j"$jobs" || failed+=("tests")
fi

echo "== Building build-asan/ (Debug, AddressSanitizer and UndefinedBehaviorSanitizer)"
tl_configure build-asan -DCMAKE_BUILD_TYPE=Debug -DTASKLUME_BUILD_TESTS=ON \
    -DTASKLUME_BUILD_BENCH=OFF -DTASKLUME_SANITIZE=ON -DTASKLUME_WERROR=ON
if build_with_caller_folders build-asan --parallel "$jobs"; then
    echo "== Running the tests again under the sanitizers"
    # A leak, a bad access or undefined behaviour fails the test that made it.
    ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j"$jobs" || failed+=("sanitizer tests")
else
    failed+=("sanitizer build")
fi

echo "== Building the fuzzers in build-fuzz/ (clang, ASan, UBSan)"
# The fuzz build must be made by clang; a cache made by another compiler
# cannot be switched over, so it is started again.
if [[ -f build-fuzz/CMakeCache.txt ]] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-fuzz/CMakeCache.txt; then
    rm -rf build-fuzz/CMakeCache.txt build-fuzz/CMakeFiles
fi
CC=clang CXX=clang++ tl_configure build-fuzz -DTASKLUME_FUZZ=ON -DTASKLUME_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKLUME_FUZZ_SECONDS="$fuzz_seconds"
if build_with_caller_folders build-fuzz --parallel "$jobs"; then
    echo "== Fuzzing, ${fuzz_seconds} s per target"
    # Each fuzzer runs for its time whatever else runs: all at once, the
    # stage takes that time once.
    ctest --test-dir build-fuzz -L fuzz --output-on-failure -j8 || failed+=("fuzzing")
else
    failed+=("fuzz build")
fi

elapsed=$(($(date +%s) - started))
printf '== Finished in %dm%02ds\n' $((elapsed / 60)) $((elapsed % 60))
if ((${#failed[@]})); then
    # The end of a long log is what gets read: the failed tests come last.
    [[ " ${failed[*]} " == *" tests "* ]] && tl_report_failed_tests build
    [[ " ${failed[*]} " == *" sanitizer tests "* ]] && tl_report_failed_tests build-asan
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All tests passed."
