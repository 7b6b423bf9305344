#!/bin/sh
# Runs a test program of the sanitizer build. LeakSanitizer's own thread tracer sometimes crashes
# at exit while other threads are still being torn down ("Tracer caught signal"); that is not a
# leak report and not a test failure, so such a run is repeated (at most three runs in all: a
# loaded machine can crash it twice in a row). When the tracer crashes every time, a last run
# without the leak check gives the test's own result, and says so. Everything else, leak
# reports included, is passed on as it is.
case " $* " in
  *" --gtest_list_tests"*) exec "$@" ;;
esac
log=$(mktemp "${TMPDIR:-/tmp}/zarvo-lsan.XXXXXX") || exec "$@"
trap 'rm -f "$log"' EXIT
attempt=1
while :; do
  "$@" >"$log" 2>&1
  rc=$?
  cat "$log"
  if [ "$rc" -eq 0 ]; then
    exit 0
  fi
  if ! grep -q "Tracer caught signal" "$log" || ! grep -q "LeakSanitizer has encountered a fatal error" "$log" ||
      grep -q "ERROR: LeakSanitizer: detected memory leaks\|ERROR: AddressSanitizer\|runtime error:\|\[  FAILED  \]" "$log"; then
    exit "$rc"
  fi
  if [ "$attempt" -ge 3 ]; then
    echo "lsan_retry: LeakSanitizer's tracer crashed at exit in every run; running once without the leak check" >&2
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$@"
  fi
  echo "lsan_retry: LeakSanitizer's tracer crashed at exit (not a leak report); running once more" >&2
  attempt=$((attempt + 1))
done
