#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each in turn.
#   bash scripts/fuzz.sh 60                  every target for 60 seconds
#   bash scripts/fuzz.sh --runs 20000        every target for 20000 inputs
#   bash scripts/fuzz.sh --runs 1000 static_ini page_rules   only these
# Exits non-zero when any target crashes, leaks, hangs or fails a property;
# the input is kept in build-fuzz/findings/ and its log in build-fuzz/logs/.
# Needs Debian's clang (libFuzzer comes with it), cmake, libpng and OpenSSL.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 SECONDS [TARGET...] | $0 --runs N [TARGET...]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
if [ "$1" = "--runs" ]; then
  [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
  limit=(-runs="$2")
  shift 2
elif [[ "$1" =~ ^[0-9]+$ ]]; then
  limit=(-max_total_time="$1")
  shift
else
  usage
fi

all_targets=(profile_file static_ini hotkey_codec script_bridge page_rules text_codecs http_body report_urls)
targets=("${@:-${all_targets[@]}}")
for t in "${targets[@]}"; do
  [ -f "fuzz/${t}_fuzz.cpp" ] || { echo "no fuzz target '$t'" >&2; exit 2; }
done

command -v clang++ >/dev/null || { echo "clang++ is missing: apt-get install -y clang" >&2; exit 2; }

build=build-fuzz
mkdir -p "$build/findings" "$build/logs"
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# One compiler at a time: the machine is shared with other builds.
if ! cmake --build "$build" -j1 --target "${targets[@]/#/fuzz_}" >"$build/logs/build.log" 2>&1; then
  tail -40 "$build/logs/build.log"
  echo "fuzz: the build failed" >&2
  exit 1
fi

# The fuzzers' scratch files, in memory where the system has that; a
# fuzzer that crashes leaves its files behind, so the folder goes here.
scratch=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/lv-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LV_FUZZ_SCRATCH="$scratch"

passed=0
failed=0
for t in "${targets[@]}"; do
  # New inputs go into the build folder's corpus; the committed seeds are only read.
  mkdir -p "$build/corpus/$t"
  options=("${limit[@]}" -timeout=60 -print_final_stats=1 -artifact_prefix="$build/findings/$t-")
  [ -f "fuzz/dict/$t.dict" ] && options+=(-dict="fuzz/dict/$t.dict")
  log="$build/logs/$t.log"
  if "$build/fuzz_$t" "${options[@]}" "$build/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    passed=$((passed + 1))
    status=ok
  else
    failed=$((failed + 1))
    status=FAILED
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz_$t: $status, ${runs:-?} inputs (log: $log)"
  if [ "$status" = FAILED ]; then
    grep -A3 -E '^==== property failed|^==[0-9]+==ERROR|^SUMMARY' "$log" | head -12 || true
    grep -E 'Test unit written to' "$log" || true
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
