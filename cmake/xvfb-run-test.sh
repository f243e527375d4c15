#!/bin/sh
# Runs a command under its own virtual X server: 1280 x 1024, 24-bit colour, key auto-repeat off.
#
# xvfb-run -a takes the first display number without a lock file, so two tests that CTest starts
# at the same moment can pick the same number and one of them fails to start its server. Starting
# the search at a number derived from this process's id keeps concurrent runs apart.
exec xvfb-run -a -n $((100 + $$ % 5000)) -s "-screen 0 1280x1024x24 -r" "$@"
