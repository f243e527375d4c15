#!/bin/sh
# Runs a command under its own virtual X server: 1280 x 1024, 24-bit colour, key auto-repeat off.
#
# xvfb-run -a takes the first display number without a lock file, so two tests that CTest starts
# at the same moment can pick the same number and one of them fails to start its server. Starting
# the search at a number derived from this process's id keeps concurrent runs apart.

# In sanitizer builds: libxkbcommon-x11, under every Qt program on X11, gives strndup a length
# beyond the end of X's unterminated atom names. strndup stops at the length, but AddressSanitizer's
# strict string checks report the whole range, and a suppression file cannot be added here without
# replacing the leak suppressions (the two share one flag). Later options override earlier ones.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  export ASAN_OPTIONS
fi

exec xvfb-run -a -n $((100 + $$ % 5000)) -s "-screen 0 1280x1024x24 -r" "$@"
