#!/usr/bin/env bash
# The test command. Installs what is missing, checks the sources (layers, narrow literals),
# builds Zarvo with warnings as errors three times (normal; ASan and UBSan; ThreadSanitizer,
# test programs with thread tests only), each build followed by its tests: every test of the
# first two builds and the thread tests of the third. When clang with libFuzzer is present, it
# runs each fuzz program for a short time on a copy of its seeds (fixed seed: one commit, one
# outcome).
#
# Thread tests: a test that starts threads carries "Thread" or "Concurrent" in its suite or
# test name (TEST(TStrPool, LoadingThreadsAddConcurrently)); the ThreadSanitizer build runs
# exactly those. A test file that starts threads without such a test fails the run.
#
# Switches (environment): ZARVO_PRUNE_BUILDS=1 removes each build folder after its tests (CI
# sets it); ZARVO_TEST_JOBS (processors + 2) is how many tests of the plain build run at once;
# ZARVO_FUZZ_SECONDS (20) is each fuzz program's run time, 0 skips fuzzing;
# ZARVO_FUZZ_FATAL=0 reports fuzz findings without failing the run.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake ninja-build libgtest-dev libbenchmark-dev libwxgtk3.2-dev libglew-dev
libglu1-mesa-dev liblua5.3-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev xvfb xauth
fonts-dejavu-core unzip python3 clang libclang-rt-14-dev xdotool povray mold"

# shellcheck source=scripts/install_missing.sh
. scripts/install_missing.sh

JOBS=$(nproc)
# Many tests of the plain build wait more than they compute (dialogs, timers, the program's frames
# on screen): on two processors half of their stage was idle with one test a processor. The
# sanitized tests compute many times as much; the program's tests there wait for answers within
# seconds, so they keep one test a processor.
TEST_JOBS=${ZARVO_TEST_JOBS:-$((JOBS + 2))}
FUZZ_SECONDS=${ZARVO_FUZZ_SECONDS:-20}
FUZZ_FATAL=${ZARVO_FUZZ_FATAL:-1}
THREAD_TESTS='Thread|Concurrent'
START=$SECONDS
stage() { echo "== $1 ($((SECONDS - START)) s) =="; }

run_ctest() {
  # Tests that need a window or OpenGL run inside a virtual X server (one that picks a free
  # display itself). Arguments: how many tests at once, the build folder.
  local jobs=$1
  shift
  tests/run_with_display.sh ctest --test-dir "$@" --output-on-failure -j"$jobs"
}

prune() {
  # With ZARVO_PRUNE_BUILDS=1 (CI) a build folder goes once its tests passed: the three builds
  # together need more disk than a CI machine may have.
  if [ "${ZARVO_PRUNE_BUILDS:-0}" = "1" ]; then
    rm -rf "$1"
    echo "removed $1 (ZARVO_PRUNE_BUILDS=1)"
  fi
}

stage "Source checks"
python3 scripts/check_layers.py --self-test
python3 scripts/check_layers.py
python3 scripts/check_ascii_literals.py --self-test
python3 scripts/check_ascii_literals.py

# Test programs holding thread tests: one per tests/ folder, named as in tests/CMakeLists.txt.
thread_targets=""
unnamed=""
while IFS= read -r f; do
  if grep -qE "^\s*TEST(_F|_P)?\s*\([^)]*($THREAD_TESTS)" "$f"; then
    dir=$(dirname "${f#tests/}")
    thread_targets="$thread_targets test_${dir//\//_}"
  elif grep -qE 'std::(thread|jthread|async)|pthread_create' "$f"; then
    unnamed="$unnamed $f"
  fi
done < <(find tests -name '*_test.cpp' | sort)
if [ -n "$unnamed" ]; then
  echo "These test files start threads but have no test named with Thread or Concurrent, so the"
  echo "ThreadSanitizer run would miss them; name their thread tests accordingly:$unnamed" >&2
  exit 1
fi
thread_targets=$(echo "$thread_targets" | tr ' ' '\n' | sort -u | tr '\n' ' ')

# Optimised builds keep line tables only (-g1): backtraces still name files and lines, and the
# test programs compile a third faster than with full debug information.
LINE_TABLES=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

stage "Build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINE_TABLES[@]}" -DZARVO_WERROR=ON
cmake --build build -j"$JOBS"
stage "Tests"
run_ctest "$TEST_JOBS" build
prune build

stage "Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_BENCH=OFF -DZARVO_WERROR=ON
cmake --build build-asan -j"$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan_log=build-asan/tests.log
if ! run_ctest "$JOBS" build-asan 2>&1 | tee "$asan_log"; then
  # LeakSanitizer's tracer thread can crash while it stops a busy program at its exit
  # ("Tracer caught signal 11", a fault of the sanitizer seen in other projects' CI too).
  # When every failed test ended so, those tests get one more run; any other failure stands.
  failed=$(sed -n '/The following tests FAILED:/,$p' "$asan_log" | grep -cE '^\s+[0-9]+ - ' || true)
  tracer=$(grep -c 'LeakSanitizer has encountered a fatal error' "$asan_log" || true)
  if [ "$failed" -gt 0 ] && [ "$failed" = "$tracer" ]; then
    echo "Only LeakSanitizer's tracer crashed ($failed tests): running those tests again."
    tests/run_with_display.sh ctest --test-dir build-asan --rerun-failed --output-on-failure -j"$JOBS"
  else
    exit 1
  fi
fi
prune build-asan

stage "Build with ThreadSanitizer:$thread_targets"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINE_TABLES[@]}" -DZARVO_TSAN=ON -DZARVO_BENCH=OFF \
  -DZARVO_WERROR=ON
# shellcheck disable=SC2086
cmake --build build-tsan -j"$JOBS" --target $thread_targets

stage "Thread tests under ThreadSanitizer"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
tsan_log=build-tsan/thread-tests.log
if ! ctest --test-dir build-tsan -R "$THREAD_TESTS" --no-tests=error --output-on-failure -j"$JOBS" 2>&1 |
    tee "$tsan_log"; then
  # Older ThreadSanitizer runtimes cannot place their shadow memory under a kernel with high
  # address randomisation; the same run without randomisation is as good a test.
  if grep -q "unexpected memory mapping" "$tsan_log"; then
    echo "ThreadSanitizer cannot map its memory under this kernel's address randomisation; again without it."
    setarch "$(uname -m)" -R ctest --test-dir build-tsan -R "$THREAD_TESTS" --no-tests=error --output-on-failure \
      -j"$JOBS"
  else
    exit 1
  fi
fi
prune build-tsan

fuzz_programs=""
if [ "$FUZZ_SECONDS" -gt 0 ] && command -v clang++ >/dev/null; then
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
  if clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    stage "Build the fuzz programs (clang, libFuzzer)"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINE_TABLES[@]}" -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DZARVO_FUZZ=ON -DZARVO_TESTS=OFF -DZARVO_BENCH=OFF -DZARVO_WERROR=ON
    cmake --build build-fuzz -j"$JOBS" --target zarvo_fuzz
    fuzz_programs=$(find fuzz -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
  else
    echo "clang++ cannot link libFuzzer (libclang-rt-14-dev missing?): no fuzzing"
  fi
  rm -rf "$probe"
fi

fuzz_failed=""
if [ -n "$fuzz_programs" ]; then
  stage "Fuzzing, $FUZZ_SECONDS s per program"
  run=build-fuzz/run
  rm -rf "$run"
  mkdir -p "$run"
  # Scratch files of the programs go to memory when possible (their writers sync to disk).
  scratch=/dev/shm
  [ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
  pids=""
  for p in $fuzz_programs; do
    mkdir -p "$run/$p/corpus" "$run/$p/findings"
    cp -r "fuzz/corpus/$p/." "$run/$p/corpus/"
    dict=""
    [ -f "fuzz/${p%%_*}.dict" ] && dict="-dict=fuzz/${p%%_*}.dict"
    # shellcheck disable=SC2086
    TMPDIR=$scratch "build-fuzz/fuzz/$p" -seed=1 -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=60 \
      -print_final_stats=1 -artifact_prefix="$run/$p/findings/" $dict "$run/$p/corpus" >"$run/$p.log" 2>&1 &
    pids="$pids $!:$p"
    # No more programs at once than processors.
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  done
  for entry in $pids; do
    if ! wait "${entry%%:*}"; then
      fuzz_failed="$fuzz_failed ${entry#*:}"
    fi
  done
  for p in $fuzz_programs; do
    echo "$p: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$run/$p.log" | grep -o '[0-9]*$') runs"
  done
  for p in $fuzz_failed; do
    echo "---- $p found a fault (full log: $run/$p.log) ----"
    grep -E -m1 -A12 'ERROR:|differs|runtime error|Test unit written|==ERROR' "$run/$p.log" || tail -n 30 "$run/$p.log"
    find "$run/$p/findings" -type f | sed 's/^/  input: /'
  done
fi

stage "Done"
if [ -n "$fuzz_failed" ]; then
  if [ "$FUZZ_FATAL" = "0" ]; then
    echo "Fuzz findings in:$fuzz_failed (not fatal: ZARVO_FUZZ_FATAL=0)"
  else
    echo "Fuzz findings in:$fuzz_failed" >&2
    exit 1
  fi
fi
