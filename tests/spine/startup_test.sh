#!/usr/bin/env bash
# End-to-end start-up of the staged program under Xvfb.
#   startup_test.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin startup

# Normal start: start-up lines, oglext.lst, --frames and --snapshot.
for size in 1024x768 1280x720; do
  dir=$(fresh_stage_dir "run$size")
  (cd "$dir" && timeout 60 "$with_xvfb" "$size" ./morux --frames 5 --snapshot shot.png >out.txt 2>err.txt)
  rc=$?
  [ $rc -eq 0 ] || fail "$size: exit status $rc: $(cat "$dir/err.txt")"
  w=${size%x*}; h=${size#*x}
  grep -qx "Screen Size = $w x $h " "$dir/out.txt" || fail "$size: no screen size line"
  grep -qx "Layout File resources/screen${size}.lay" "$dir/out.txt" || fail "$size: no layout file line"
  grep -qx "Reading Screen Layout File " "$dir/out.txt" || fail "$size: no reading line"
  [ "$(wc -l <"$dir/oglext.lst")" -eq 1 ] && grep -q '^extensions: GL_' "$dir/oglext.lst" ||
    fail "$size: oglext.lst is not one extensions line"
  [ -f "$dir/shot.png" ] && [ "$(png_size "$dir/shot.png")" = "$size" ] ||
    fail "$size: snapshot missing or not $size"
done

# No screen layout for the resolution: one is derived from the nearest
# aspect's (1024x768), said, and played with the control surface in place.
dir=$(fresh_stage_dir derived)
(cd "$dir" && timeout 60 "$with_xvfb" 800x600 ./morux --frames 5 --snapshot shot.png >out.txt 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "800x600: exit status $rc: $(tail -3 "$dir/out.txt")"
grep -qx "Derived Screen Layout 800x600 from resources/screen1024x768.lay, the nearest aspect" "$dir/out.txt" ||
  fail "800x600: no line naming the derived layout"
grep -qx "TRACKVIEW 0 0 319 600" "$dir/out.txt" || fail "800x600: the track view is not scaled from 1024x768's"
[ "$(png_size "$dir/shot.png" 2>/dev/null)" = 800x600 ] || fail "800x600: no snapshot of the screen's size"

# A resource folder without any screen layout: the message and status 1.
dir=$(fresh_stage_dir nolayout resources)
mkdir "$dir/resources"
for entry in "$stage"/resources/*; do
  case ${entry##*/} in screen*.lay) ;; *) ln -s "$entry" "$dir/resources/" ;; esac
done
(cd "$dir" && timeout 60 "$with_xvfb" 800x600 ./morux --frames 5 >out.txt 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "missing layout: exit status $rc"
grep -qx "Couldn't Find Moru Screen Resolution" "$dir/out.txt" || fail "missing layout: no message"

# No resource.txt: a clear message naming the file and status 1.
dir=$(fresh_stage_dir nores)
rm "$dir/resource.txt"
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 ./morux --frames 5 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 1 ] || fail "missing resource.txt: exit status $rc"
grep -q "resource.txt" "$dir/err.txt" || fail "missing resource.txt: message does not name the file"

# Esc ends the process with status 0.
dir=$(fresh_stage_dir esc)
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 bash -c '
  ./morux >out.txt 2>&1 & pid=$!
  for i in $(seq 1 100); do
    xdotool search --name "Moru" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  xdotool search --name "Moru" windowfocus --sync key Escape
  wait $pid')
rc=$?
[ $rc -eq 0 ] || fail "Esc: exit status $rc"

finish "startup: all cases passed"
