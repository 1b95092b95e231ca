#!/usr/bin/env bash
# Builds the suite and runs every test.
#   scripts/test.sh             the regular build in build/ (the one scripts/example.sh makes)
#   scripts/test.sh --sanitize  a second build in build-asan/ with ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/config.sh
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
tz2_configure "${1:-}"
cmake --build "$TZ2_BUILD" -j "$TZ2_JOBS"
ctest --test-dir "$TZ2_BUILD" --output-on-failure -j "$TZ2_JOBS"
