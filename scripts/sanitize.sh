#!/usr/bin/env bash
# The unit and integration tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $ZINTAR_ASAN_BUILD_DIR). Any
# report fails the run: a sanitizer error ends its test with a failure, and
# every process's report (the test programs' and the program's own, which
# the tests start) is written to build-asan/sanitizer-reports/ and read by
# tests/sanitizers/check-reports.py afterwards. Leaks of Qt and the web
# engine are let go by tests/sanitizers/lsan.supp, each with its reason; a
# leak with a frame of the program's own never is. Expects the packages of
# scripts/setup.sh (scripts/test.sh installs them).
#
#   scripts/sanitize.sh [CTEST ARGUMENTS...]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_ASAN_BUILD_DIR:-$here/build-asan}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

if [ ! -f "$build/CMakeCache.txt" ]; then
    # -O1 and line tables only (-g1) keep the stacks of a report readable
    # and the build quick.
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 $sanitize" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
fi
# The whole tree: the install and package tests install and package this
# build, and CPack builds every target first anyway.
cmake --build "$build" -j"$(nproc)"
tests=(-L 'unit|integration' -E '^(ProcessEnvironmentTest|HeapTrimTest)$')

reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# The web engine's own Chromium code frees some objects with another size
# than it made them with (sized delete inside libQt6WebEngineCore, not built
# with the sanitizer): that check is off, every other one stays. An error
# aborts its process, so its test fails; leaks are found at exit and leave
# the exit status alone (exitcode=0), as it is the reader that tells ours
# from the engine's. Allocation stacks follow the frame pointers, which our
# code keeps: the frame that made a leaked object of ours is always there.
# (Unwinding every allocation from the unwind tables instead reaches deeper
# into the libraries, but costs so much time that tests which measure the
# program's CPU share fail.)
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:exitcode=0:detect_odr_violation=0:new_delete_type_mismatch=0:malloc_context_size=64:log_path=$reports/asan:log_exe_name=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1:log_path=$reports/ubsan:log_exe_name=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

cd "$build"
status=0
# ProcessEnvironmentTest and HeapTrimTest (left out above) measure the C
# library's heap (where it puts buffers, what malloc_trim gives back), and
# the sanitizer's allocator replaces that heap.
ctest --output-on-failure -j"$(nproc)" "${tests[@]}" "$@" || status=$?
python3 "$here/tests/sanitizers/check-reports.py" "$reports" "$here/tests/sanitizers/lsan.supp" "$here" "$build" || status=1
exit "$status"
