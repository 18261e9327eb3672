#!/usr/bin/env bash
# The tests again under the sanitizers: the headless suite (unit and seam
# tests) under AddressSanitizer with UndefinedBehaviorSanitizer, leaks on,
# and under ThreadSanitizer; the Linux program's seam and desktop tests
# under AddressSanitizer. A report fails the run; reports from the desktop's
# own libraries are suppressed in tests/sanitizers/, each with its reason.
# Needs the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

supp="$(pwd)/tests/sanitizers"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:log_path=$reports/asan:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp:log_path=$reports/tsan"

# A build of the named targets with the sanitizer flags. Not -Werror: GCC's
# flow warnings are unreliable in sanitized code (std::regex, say).
build() {
  local dir=$1 flags=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="$flags" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target "$@"
}

# Every report a sanitizer wrote: none may be there.
check_reports() {
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/* >&2
    echo "$1: the sanitizers reported the above" >&2
    exit 1
  fi
}

build build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined" \
  lv_tests lv_gtk_tests lv_conformance_headless lv_conformance_gtk lumioveyra chatdesk
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900 -E '^demo\.site$'
check_reports "AddressSanitizer and UndefinedBehaviorSanitizer"

# The GTK desktop's unit tests start no thread: nothing for ThreadSanitizer,
# which leaves them unbuilt (ctest's stand-in for them is left out).
build build-tsan "-fsanitize=thread" lv_tests lv_conformance_headless
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 900 -L unit -E '^(demo\.site|lv_gtk_tests_NOT_BUILT)$'
check_reports "ThreadSanitizer"
