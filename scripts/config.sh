# The suite's CMake configurations, sourced by example.sh and test.sh so that both configure
# build/ with the same flags: the example's build is then the tests' build too, and
# test.sh after example.sh builds only what the example did not need (the tests).
#
#   tz2_configure             build/       RelWithDebInfo with -O2, warnings as errors
#   tz2_configure --sanitize  build-asan/  Debug with AddressSanitizer and
#                                          UndefinedBehaviorSanitizer, no benchmarks
# Both set TZ2_BUILD to the build folder and TZ2_JOBS to the number of parallel jobs.

tz2_configure() {
  local flags
  TZ2_BUILD=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DTZ2_WARNINGS_AS_ERRORS=ON)
  if [ "${1:-}" = "--sanitize" ]; then
    TZ2_BUILD=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTZ2_WARNINGS_AS_ERRORS=ON -DTZ2_SANITIZE=ON -DTZ2_BUILD_BENCH=OFF)
  fi
  TZ2_JOBS=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B "$TZ2_BUILD" "${flags[@]}"
}
