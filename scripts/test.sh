#!/usr/bin/env bash
# Installs what is missing, builds Zarvo twice (normal and with ASan/UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake ninja-build libgtest-dev libbenchmark-dev libwxgtk3.2-dev libglew-dev
libglu1-mesa-dev liblua5.3-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev xvfb xauth
fonts-dejavu-core unzip"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing:$missing"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

JOBS=$(nproc)
run_ctest() {
  # Tests that need a window or OpenGL run inside a virtual X server.
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure -j"$JOBS"
  else
    ctest --test-dir "$1" --output-on-failure -j"$JOBS"
  fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$JOBS"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_BENCH=OFF
cmake --build build-asan -j"$JOBS"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_ctest build-asan
echo "== Tests =="
run_ctest build
