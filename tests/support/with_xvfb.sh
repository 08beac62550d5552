#!/usr/bin/env bash
# Runs a command on a private Xvfb server of the given size: with_xvfb.sh WxH cmd args...
# The server picks a free display number itself (-displayfd), so tests may run in parallel.
set -euo pipefail
size=$1; shift
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 display <"$fifo" || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
# Mesa and freeglut never free their context: in a sanitizer build, leaks of
# programs that draw are not checked (memory errors and undefined behaviour
# are); preloads such as stdbuf may stand before the sanitizer runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:verify_asan_link_order=0"
DISPLAY=":$display" "$@"
