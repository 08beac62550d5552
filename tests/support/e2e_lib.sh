# shellcheck shell=bash
# Sourced by the end-to-end scripts of the staged program:
#   . "$(dirname "$0")/../support/e2e_lib.sh"
# The script sets $stage, the staged program's folder, before it links it.
#   e2e_begin NAME        a scratch folder $work (/tmp/morux-NAME-*), removed on
#                         exit, and a failure count of 0
#   fail TEXT...          prints "FAIL: TEXT" and counts it
#   fresh_stage_dir NAME [SKIP...]
#                         $work/NAME with a link to every entry of $stage except
#                         those whose names match a SKIP pattern; prints the path
#   fixture_stage_dir NAME MAKE_FIXTURE [ARGS...]
#                         $work/NAME with the staged program and libraries and
#                         a resource folder res written by MAKE_FIXTURE res ARGS;
#                         prints the path, fails (status 1) when the fixture does
#   png_size FILE         WIDTHxHEIGHT from the PNG header
#   flicker_red_dir NAME  $work/NAME on $stage's program and resources with
#                         flicker alone in effect slot 8 and a red picture
#                         alone in texture slot 16; prints the path
#   output_centre_pixel DIR
#                         "r g b" (0-255) at the centre of the output region
#                         (MORU_REND1 of the 1024x768 layout) in DIR/shot.png
#   wait_surface OUT      waits (up to 30 s) until the program's stdout in OUT
#                         has echoed the track view's layout, then a second
#   surface_rect KEY OUT  the pixels "x y w h" of a track view element (lower-
#                         left origin) from that echo
#   escape_and_wait PID   (inside the X server) presses Esc and waits up to
#                         10 s for the program PID to end: its exit status,
#                         or 1 with a line on stderr when it does not end
#   finish TEXT           prints TEXT and exits 0 when nothing failed, else
#                         prints the count and exits 1

e2e_begin() {
  work=$(mktemp -d "/tmp/morux-$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  failures=0
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

fresh_stage_dir() {
  local dir="$work/$1" entry name pattern
  shift
  mkdir -p "$dir"
  for entry in "$stage"/*; do
    name=$(basename "$entry")
    for pattern in "$@"; do
      # shellcheck disable=SC2254 # the skip patterns are globs
      case $name in $pattern) continue 2 ;; esac
    done
    ln -s "$entry" "$dir/$name"
  done
  echo "$dir"
}

fixture_stage_dir() {
  local dir="$work/$1" make_fixture=$2
  shift 2
  mkdir -p "$dir/res"
  ln -s "$stage/morux" "$dir/morux"
  ln -s "$stage/morulib" "$dir/morulib"
  echo res >"$dir/resource.txt"
  "$make_fixture" "$dir/res" "$@" >&2 || return 1
  echo "$dir"
}

png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}'
}

flicker_red_dir() {
  local dir="$work/$1" entry
  mkdir -p "$dir/effect_bank000/subbank01" "$dir/texture_bank000/subbank02/imgs"
  for entry in morux resource.txt resources morulib effect_data; do
    [ -e "$stage/$entry" ] && ln -s "$stage/$entry" "$dir/$entry"
  done
  ln -s "$stage/effect_bank000/subbank00/flicker.so" "$dir/effect_bank000/subbank01/flicker.so"
  convert -size 64x64 xc:'#ff0000' -depth 8 "sgi:$dir/texture_bank000/subbank02/imgs/red.rgb"
  echo "$dir"
}

output_centre_pixel() {
  local dir=$1 x y w h px py
  read -r x y w h < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$dir/resources/screen1024x768.lay")
  px=$((x + w / 2)); py=$((767 - y - h / 2))
  convert "$dir/shot.png" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:
}

wait_surface() {
  local _
  for _ in $(seq 150); do
    grep -q '^TR_VOL_16 [0-9]* [0-9]* [0-9]* [0-9]*$' "$1" 2>/dev/null && break
    sleep 0.2
  done
  sleep 1
}

surface_rect() { awk -v key="$1" '$1 == key && NF == 5 && $2 ~ /^[0-9]+$/ { print $2, $3, $4, $5; exit }' "$2"; }

escape_and_wait() {
  local pid=$1 _
  xdotool key Escape
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "morux did not end on Esc" >&2
    return 1
  fi
  wait "$pid"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
  exit 0
}
