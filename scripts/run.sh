#!/usr/bin/env bash
# Builds and starts the editor. Installs what is missing first (apt-get, through sudo when not
# run as root), builds the program alone (no tests, no benchmarks) into build-run/ and starts it.
#
# Usage: scripts/run.sh [--library <complete.zip or library folder>] [model file ...]
#
# --library names the official LDraw library for a start on which none is configured yet (the
# first start): the question for its location is then not asked. The same can be given in the
# environment as ZARVO_LIBRARY. Model files (.ldr, .mpd, .dat) are opened after the start.
# Relative paths are taken against the caller's working folder, where the program starts.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

# A path as given by the caller, absolute against the caller's working folder.
absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

PACKAGES="build-essential cmake ninja-build libwxgtk3.2-dev libglew-dev libglu1-mesa-dev liblua5.3-dev
libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev fonts-dejavu-core python3"

args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --library)
      [ $# -ge 2 ] || { echo "run.sh: --library needs a path (the library's zip archive or folder)" >&2; exit 2; }
      [ -e "$2" ] || { echo "run.sh: the library \"$2\" does not exist" >&2; exit 2; }
      args+=(--library "$(absolute "$2")")
      shift 2 ;;
    --library=*)
      lib=${1#--library=}
      [ -e "$lib" ] || { echo "run.sh: the library \"$lib\" does not exist" >&2; exit 2; }
      args+=(--library "$(absolute "$lib")")
      shift ;;
    -h|--help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    -*)
      args+=("$1")
      shift ;;
    *)
      args+=("$(absolute "$1")")
      shift ;;
  esac
done

# shellcheck source=scripts/install_missing.sh
. "$repo/scripts/install_missing.sh"

# Configure once; later builds re-run it by themselves when a CMake file changed.
if [ ! -f "$repo/build-run/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$repo/build-run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_TESTS=OFF \
    -DZARVO_BENCH=OFF >/dev/null
fi
cmake --build "$repo/build-run" -j"$(nproc)" --target zarvo

# Started in the caller's folder: its save and open dialogs begin there.
exec "$repo/build-run/bin/zarvo" "${args[@]+"${args[@]}"}"
