#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build: unit tests, tool tests and end-to-end tests of the real binaries;
#   2. the size build: the packed show (at most 65,536 bytes) run beside the normal
#      show, and the unit and golden tests against the size-built libraries;
#   3. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the music tests under ThreadSanitizer;
#   5. a short run of each fuzz target (clang, libFuzzer);
#   6. the Windows build, cross-built with mingw-w64 and tested under wine
#      (scripts/windows-stage.sh).
# Longer fuzz runs: see tests/fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
# A GL test that finds no GL fails here instead of skipping: a broken driver
# must not leave the run green. Every build here treats warnings as errors.
export SELVATRIX_REQUIRE_GL=1
started=$(date +%s)
stage() { echo; echo "=== $* ($(( $(date +%s) - started )) s)"; }

stage "build"
# Tests and benchmarks on, whatever run.sh left in the cache.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVATRIX_TESTS=ON -DSELVATRIX_BENCH=ON -DSELVATRIX_WERROR=ON >/dev/null
cmake --build build
stage "tests"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "size build: the packed show beside the normal one, and the unit tests at -Os"
cmake -S . -B build-size -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVATRIX_SIZE=ON -DSELVATRIX_TESTS=ON \
  -DSELVATRIX_BENCH=OFF -DSELVATRIX_REFERENCE_BUILD="$PWD/build" -DSELVATRIX_WERROR=ON >/dev/null
cmake --build build-size --target selvatrix-packed selvatrix-size-report show_probe unit_tests
build-size/tools/packer/selvatrix-size-report build-size/app/selvatrix build-size/selvatrix.map
ctest --test-dir build-size -L 'unit|size' --output-on-failure -j "$jobs"

stage "Windows build under wine"
scripts/windows-stage.sh build

stage "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSELVATRIX_SANITIZE=address,undefined \
  -DSELVATRIX_BENCH=OFF -DSELVATRIX_WERROR=ON >/dev/null
cmake --build build-asan --target unit_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j "$jobs"

if [ -d tests/tsan ] || grep -q 'LABELS.*tsan' tests/*/CMakeLists.txt 2>/dev/null; then
  stage "threaded tests under ThreadSanitizer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVATRIX_SANITIZE=thread \
    -DSELVATRIX_BENCH=OFF -DSELVATRIX_WERROR=ON >/dev/null
  cmake --build build-tsan --target tsan_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"
fi

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  stage "fuzz targets, 10 s each"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DSELVATRIX_FUZZ=ON -DSELVATRIX_TESTS=OFF -DSELVATRIX_BENCH=OFF -DSELVATRIX_WERROR=ON >/dev/null
  cmake --build build-fuzz --target fuzz_targets
  for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$corpus/"
    echo "--- $name"
    status=0
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
      "$target" -max_total_time=10 -print_final_stats=1 "$corpus" >"$corpus.log" 2>&1 || status=$?
    grep -E '^stat::number_of_executed_units' "$corpus.log" || true
    if [ "$status" -ne 0 ]; then tail -n 40 "$corpus.log"; echo "fuzz target $name failed"; exit 1; fi
    rm -rf "$corpus" "$corpus.log"
  done
fi

stage "all tests passed"
