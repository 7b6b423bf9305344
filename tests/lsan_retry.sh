#!/bin/sh
# Runs a test program of the sanitizer build. LeakSanitizer's own thread tracer sometimes crashes
# at exit while other threads are still being torn down ("Tracer caught signal"); that is not a
# leak report and not a test failure, so such a run is repeated once. Everything else, leak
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
  if [ "$rc" -eq 0 ] || [ "$attempt" -ge 2 ]; then
    exit "$rc"
  fi
  if ! grep -q "Tracer caught signal" "$log" || ! grep -q "LeakSanitizer has encountered a fatal error" "$log" ||
      grep -q "ERROR: LeakSanitizer: detected memory leaks\|ERROR: AddressSanitizer\|runtime error:\|\[  FAILED  \]" "$log"; then
    exit "$rc"
  fi
  echo "lsan_retry: LeakSanitizer's tracer crashed at exit (not a leak report); running once more" >&2
  attempt=$((attempt + 1))
done
