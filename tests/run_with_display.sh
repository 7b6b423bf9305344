#!/bin/bash
# Runs a test program that needs an X display: directly when one is set, else inside a virtual
# X server of its own. The server picks a free display itself (-displayfd), so parallel runs
# never meet on one. Without either, the program runs anyway and its display tests skip.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
case " $* " in
  *" --gtest_list_tests"*) exec "$@" ;;  # listing the tests needs no display
esac
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run_with_display: no DISPLAY and Xvfb not found; the tests that need a display will skip" >&2
  exec "$@"
fi
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!"; wait)
# Two lines in either order: the server's process id and, once it takes connections, its
# display number.
server="" number=""
while { [ -z "$server" ] || [ -z "$number" ]; } && read -r -t 120 line <&3; do
  case "$line" in
    "pid "*) server=${line#pid } ;;
    [0-9]*) number=$line ;;
  esac
done
if [ -z "$number" ]; then
  kill "$server" 2>/dev/null
  echo "run_with_display: the virtual X server did not start; the tests that need a display will skip" >&2
  exec 3<&-
  exec "$@"
fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$server" 2>/dev/null
exec 3<&-
exit $status
