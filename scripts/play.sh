#!/usr/bin/env bash
# Starts morux in a staged working directory.
#
#   scripts/play.sh STAGE [--plain] [morux options...]
#
# With a display: morux full screen, playing the demo show (the MIDI script
# $MORUX_SHOW, by default STAGE/demo/show.midi.txt) beside live keys, mouse and
# MIDI; --plain starts it without the show.
# Without a display (DISPLAY unset or not reachable): says so, plays under a
# private Xvfb server and records the real output with ffmpeg's x11grab into
# $MORUX_CAPTURE_DIR (default: the folder "capture" beside STAGE):
#   show.mp4           the video, $MORUX_CAPTURE_SECONDS long (default: the
#                      show's length plus 3 s, or 30 s without a show)
#   contact-sheet.png  twelve frames spread over the video, 4 x 3
#   morux.log          what morux printed
# $MORUX_CAPTURE_SIZE sets the virtual screen (default 1024x768; the resource
# folder needs a screen layout for it); $MORUX_CAPTURE_VIEW=surface records the
# control surface too (default: the output alone, full screen).
set -euo pipefail

[ $# -ge 1 ] && [ -d "$1" ] || { echo "usage: scripts/play.sh STAGE [--plain] [morux options...]" >&2; exit 2; }
stage=$(cd -- "$1" && pwd)
shift
plain=0
if [ "${1:-}" = --plain ]; then plain=1; shift; fi

say() { printf 'morux: %s\n' "$*"; }

if [ $plain -eq 0 ]; then
  show=${MORUX_SHOW:-$stage/demo/show.midi.txt}
  if [ -f "$show" ]; then
    export MORUX_MIDI_SCRIPT=$show
    say "playing the show $show"
  else
    say "no show at $show: starting without one"
  fi
fi

# The show plays the feedback picture: Insert turns the feedback copy on once
# the window is up (keys are the only way to set it).
feedback_on_when_up() {
  for _ in $(seq 600); do
    xdotool search --name "^Moru" >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdotool key Insert >/dev/null 2>&1 || true
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd -- "$stage"
  [ -z "${MORUX_MIDI_SCRIPT:-}" ] || feedback_on_when_up &
  exec ./morux "$@"
fi

# No display: play under Xvfb and capture.
size=${MORUX_CAPTURE_SIZE:-1024x768}
capture=${MORUX_CAPTURE_DIR:-$(dirname -- "$stage")/capture}
mkdir -p -- "$capture"
capture=$(cd -- "$capture" && pwd)
seconds=${MORUX_CAPTURE_SECONDS:-}
if [ -z "$seconds" ]; then
  seconds=30
  if [ -n "${MORUX_MIDI_SCRIPT:-}" ]; then
    # The show's length: its latest message time (numbers use "." whatever the locale).
    seconds=$(LC_ALL=C awk '$1 !~ /^#/ && NF >= 1 && $1 + 0 > last { last = $1 + 0 }
                            END { printf "%d", last + 3 }' "$MORUX_MIDI_SCRIPT")
  fi
fi
[[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ ]] || { say "MORUX_CAPTURE_SECONDS must be a number of seconds, not '$seconds'" >&2; exit 2; }
if [ -n "${DISPLAY:-}" ]; then
  say "no display available (cannot open DISPLAY=$DISPLAY):"
else
  say "no display available (DISPLAY is not set):"
fi
say "playing for $seconds s on a virtual $size screen (Xvfb), capturing into $capture"

fifo=$(mktemp -u)
mkfifo -- "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
morux_pid=
cleanup() {
  [ -z "$morux_pid" ] || kill "$morux_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f -- "$fifo"
}
trap cleanup EXIT
read -r -t 20 display_number <"$fifo" || { say "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

(cd -- "$stage" && exec ./morux "$@") >"$capture/morux.log" 2>&1 &
morux_pid=$!
# Capture from the first frame drawn: start-up (loading every movie and
# picture) leaves the screen black for a few seconds.
screen_drawn() {
  local brightest
  brightest=$(import -silent -window root -colorspace gray -format '%[fx:maxima]' info: 2>/dev/null) || return 1
  LC_ALL=C awk -v b="$brightest" 'BEGIN { exit !(b > 0) }'
}
for _ in $(seq 240); do
  kill -0 "$morux_pid" 2>/dev/null || break
  screen_drawn && break
  sleep 0.5
done
if ! kill -0 "$morux_pid" 2>/dev/null; then
  say "morux ended before the capture began; the end of $capture/morux.log:" >&2
  tail -n 20 -- "$capture/morux.log" >&2
  exit 1
fi

# By default the video shows the output alone: F12 steps to the last render
# region, which hides the control surface. MORUX_CAPTURE_VIEW=surface keeps it.
if [ "${MORUX_CAPTURE_VIEW:-output}" = output ]; then
  resources=$(awk '{ print $1; exit }' "$stage/resource.txt")
  regions=$(grep -c '^MORU_REND' "$stage/$resources/screen$size.lay" || true)
  for ((step = 1; step < regions; ++step)); do xdotool key F12 >/dev/null 2>&1 || true; done
fi
[ -z "${MORUX_MIDI_SCRIPT:-}" ] || feedback_on_when_up
ffmpeg -v error -y -f x11grab -draw_mouse 0 -video_size "$size" -framerate 25 -i "$DISPLAY" \
  -t "$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart \
  "$capture/show.mp4"
if kill -0 "$morux_pid" 2>/dev/null; then
  xdotool key Escape >/dev/null 2>&1 || true
  for _ in $(seq 25); do kill -0 "$morux_pid" 2>/dev/null || break; sleep 0.2; done
else
  say "morux ended during the capture; see $capture/morux.log" >&2
fi

sheet_rate=$(LC_ALL=C awk -v s="$seconds" 'BEGIN { printf "%.6f", 12 / s }')
ffmpeg -v error -y -i "$capture/show.mp4" -vf "fps=$sheet_rate,scale=320:-2,tile=4x3" -frames:v 1 \
  "$capture/contact-sheet.png"
say "wrote $capture/show.mp4 and $capture/contact-sheet.png"
