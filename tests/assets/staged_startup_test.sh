#!/usr/bin/env bash
# The staged program starts at every resolution its resource folder serves,
# without a missing file; at 1920x1080, with a short MIDI script raising four
# tracks, the snapshot shows the control surface, the terminal's MIDI lines
# and pictures in the output region.
#   staged_startup_test.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin assets-e2e

# Mean brightness (0..1) and its spread over a rectangle given in window
# pixels from the lower left.
region_stats() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 height=$6
  convert "$png" -crop "${w}x${h}+${x}+$((height - y - h))" +repage -colorspace gray -format '%[fx:mean] %[fx:standard_deviation]' info:
}

sizes=$(ls "$stage"/resources/screen*.lay | sed 's/.*screen\([0-9]*x[0-9]*\)\.lay/\1/')
[ -n "$sizes" ] || fail "no staged screen layouts"
# The two-head desktops (wider than two to one) are laid out by one rule, and
# assets_staged_resources_test checks each one's geometry: one of them starts.
sizes=$(echo "$sizes" | awk -F x '$1 <= 2 * $2 || $0 == "3840x1080"')
echo "$sizes" | grep -qx 3840x1080 || fail "no two-head desktop layout 3840x1080"
for size in $sizes; do
  [ -f "$stage/resources/gui$size.lay" ] || fail "$size: no gui$size.lay"
  dir=$(fresh_stage_dir "run$size")
  (cd "$dir" && timeout 120 "$with_xvfb" "$size" ./morux --frames 3 >out.txt 2>err.txt)
  rc=$?
  [ $rc -eq 0 ] || fail "$size: exit status $rc: $(tail -3 "$dir/err.txt") $(tail -3 "$dir/out.txt")"
  grep -q "Couldn't Find\|Error Reading\|cannot open" "$dir/out.txt" "$dir/err.txt" && fail "$size: a file is missing"
  grep -q "^TRACKVIEW " "$dir/out.txt" || fail "$size: the track view is not placed"
done

# The look at 1920x1080.
dir=$(fresh_stage_dir shot)
{
  for ch in 0 1 2 3; do
    printf '0.0 b%x 53 %d\n0.0 b%x 52 %d\n0.0 b%x 7 %d\n0.0 b%x 10 %d\n' \
      "$ch" $((ch * 3 + 1)) "$ch" $((ch + 1)) "$ch" $((60 + ch * 20)) "$ch" $((ch * 40))
  done
  echo "0.0 b2 7 100"
} >"$dir/script.txt"
(cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 120 "$with_xvfb" 1920x1080 ./morux --frames 20 --snapshot shot.png \
  >out.txt 2>err.txt)
rc=$?
[ $rc -eq 0 ] || fail "snapshot run: exit status $rc"
if [ -f "$dir/shot.png" ]; then
  [ -n "${MORUX_KEEP_SNAPSHOT:-}" ] && cp "$dir/shot.png" "$MORUX_KEEP_SNAPSHOT"
  read -r x y w h < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$stage/resources/screen1920x1080.lay")
  read -r mean spread < <(region_stats "$dir/shot.png" "$x" "$y" "$w" "$h" 1080)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "output region is dark (mean $mean)"
  while read -r key px py pw ph; do
    read -r mean spread < <(region_stats "$dir/shot.png" "$px" "$py" "$pw" "$ph" 1080)
    awk -v m="$mean" -v s="$spread" 'BEGIN { exit !(m > 0.03 && s > 0.02) }' ||
      fail "$key panel looks blank (mean $mean, spread $spread)"
  done <"$stage/resources/gui1920x1080.lay"
  # The terminal's newest line is the script's last message: its first cell
  # ("b") is lit, the third (blank) is not.
  read -r key tx ty tw th < <(grep '^TERMINAL ' "$stage/resources/gui1920x1080.lay")
  read -r fx fy fw fh < <(awk '$1 == "TERM_TEXT" {print $2, $3, $4, $5}' "$stage/resources/term.lay")
  cell=$(awk -v x="$tx" -v w="$tw" -v f="$fx" -v fw="$fw" 'BEGIN { printf "%d %d", int(x + w * f), int(w * fw / 32) }')
  read -r cx cw <<<"$cell"
  rowy=$(awk -v y="$ty" -v h="$th" -v f="$fy" 'BEGIN { printf "%d", int(y + h * f) }')
  rowh=$(awk -v h="$th" -v fh="$fh" 'BEGIN { printf "%d", int(h * fh / 3) }')
  read -r lit _ < <(region_stats "$dir/shot.png" "$cx" "$rowy" "$cw" "$rowh" 1080)
  read -r blank _ < <(region_stats "$dir/shot.png" $((cx + 2 * cw)) "$rowy" "$cw" "$rowh" 1080)
  awk -v a="$lit" -v b="$blank" 'BEGIN { exit !(a > b + 0.1) }' || fail "terminal text not readable (cell $lit, blank $blank)"
else
  fail "no snapshot"
fi

finish "assets end-to-end: all checks passed"
