#!/bin/sh
# Runs a test program that needs an X display: directly when one is set, else inside a virtual
# X server (xvfb-run). Without either, the program runs anyway and its display tests skip.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
case " $* " in
  *" --gtest_list_tests"*) exec "$@" ;;  # listing the tests needs no display
esac
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
echo "run_with_display: no DISPLAY and xvfb-run not found; the tests that need a display will skip" >&2
exec "$@"
