#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: the unit tests on the headless
# desktop, the skin check, the desktop tests of the real program under Xvfb,
# the same again under the sanitizers, a short run of every fuzz target, and
# the Windows program's cross build and smoke tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says how long it took when it ends, so a slow run shows where
# its time went.
stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "== stage $name: $((SECONDS - started)) s"
}

build_and_test() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-Werror"
  cmake --build build -j"$(nproc)"
  mkdir -p artifacts
  ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
}

stage packages bash scripts/install-deps.sh
stage skins /usr/bin/python3 res/check_skins.py
stage tests build_and_test
stage sanitizers bash scripts/sanitizers.sh
stage fuzzing bash scripts/fuzz.sh --runs 20000
stage windows bash scripts/windows.sh
echo "== all stages: $SECONDS s"
