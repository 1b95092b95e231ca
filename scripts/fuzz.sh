#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan and UBSan) in build-fuzz/ and runs
# each for SECONDS (default 60), one after the other, from the seed corpus that
# scripts/fuzz-corpus.sh makes. A target that finds a fault stops with its report and leaves
# the input in build-fuzz/artifacts/; the script then exits non-zero.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh
targets=(fuzz_tz2_reader fuzz_scene_export fuzz_scene_binary fuzz_ini fuzz_exchange_payloads)
# -O1 with line tables only: quick to build, and the sanitizers' reports still name the lines.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTZ2_FUZZ=ON -DTZ2_BUILD_TESTS=OFF -DTZ2_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" fuzz_scene_seeds
bash scripts/fuzz-corpus.sh build-fuzz/corpus
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The ini writer syncs every file it writes: keep the fuzzers' files in memory when possible.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
failed=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: ${seconds} s"
  if ! "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$t-" "build-fuzz/corpus/$t" 2>"build-fuzz/$t.log"; then
    failed=1
    tail -n 60 "build-fuzz/$t.log"
    echo "$t found a fault: see build-fuzz/$t.log and build-fuzz/artifacts/"
  else
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE" "build-fuzz/$t.log" || true
  fi
done
exit "$failed"
