# shellcheck shell=bash
# Sourced by the live outputs' end-to-end scripts, after e2e_lib.sh, with
# $stage set.
#   require TOOL...    fails (exit 1) unless every tool is installed and the
#                      staged program, MIDI library and flicker are built
#   outputs_dir NAME   $work/NAME: the staged program with the output region at
#                      420,320 of size 320x240 on the 1024x768 layout (clear of
#                      the control surface), flicker alone in effect slot 8, a
#                      noise picture in texture slot 16 and a smooth one in 17,
#                      and script.txt putting track 3 on flicker and slot 16 at
#                      full volume on a slow tempo (the quad covers the region
#                      from its centre); prints the path
#   output_crop DIR PNG the output region of DIR/shot.png as PNG (region at
#                      lower-left 420,320 -> top-left 420,208)
#   probe FILE         "frames duration width height" of the first video stream,
#                      as ffprobe counts them by decoding
#   last_packet_time FILE
#                      the time of the last video packet (a file without an
#                      index has no duration of its own)
#   summary_field OUT WORD
#                      the number before WORD in the last "finished"/"cut short"
#                      summary line of OUT ("drawn", "written", "dropped")
#   stream_ten_pictures DIR RECEIVE STREAM LABEL
#                      the ffmpeg program reads RECEIVE (a URL) into
#                      DIR/got01.png ... got10.png while the staged program runs
#                      DIR/steps.sh under Xvfb with --stream STREAM; fails
#                      (messages starting with LABEL) unless both end well.
#                      Needs $with_xvfb and $here.

outputs_dir() {
  local dir="$work/$1" entry
  mkdir -p "$dir/effect_bank000/subbank01" "$dir/texture_bank000/subbank02/imgs" "$dir/resources"
  for entry in morux resource.txt morulib effect_data; do
    [ -e "$stage/$entry" ] && ln -s "$stage/$entry" "$dir/$entry"
  done
  ln -s "$stage"/resources/* "$dir/resources/"
  rm "$dir/resources/screen1024x768.lay"
  printf 'MORU_REND1 420 320 320 240\nMORU_REND2 0 0 1024 768\n' >"$dir/resources/screen1024x768.lay"
  ln -s "$stage/effect_bank000/subbank00/flicker.so" "$dir/effect_bank000/subbank01/flicker.so"
  convert -size 256x256 xc: -seed 7 +noise Random -depth 8 "sgi:$dir/texture_bank000/subbank02/imgs/a_noise.rgb"
  convert -size 256x256 gradient:'#ff2000-#2040ff' -depth 8 "sgi:$dir/texture_bank000/subbank02/imgs/b_smooth.rgb"
  printf '0 b2 52 8\n0 b2 53 16\n0 b2 22 1\n0 b2 23 3\n0 b2 7 127\n' >"$dir/script.txt"
  echo "$dir"
}

output_crop() { convert "$1/shot.png" -crop 320x240+420+208 +repage "$2"; }

probe() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames,width,height:format=duration -of default=nw=1 "$1" 2>/dev/null |
    awk -F= '{ v[$1] = $2 } END { print v["nb_read_frames"] + 0, v["duration"] + 0, v["width"] + 0, v["height"] + 0 }'
}

summary_field() {
  grep -E '(finished|cut short by the fault, playable up to it): ' "$1" | tail -1 |
    grep -oE "[0-9]+ (frames )?$2" | grep -oE '^[0-9]+'
}

last_packet_time() {
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" 2>/dev/null |
    awk -F, '$1 != "" && $1 != "N/A" { t = $1 } END { print t + 0 }'
}

stream_ten_pictures() {
  local dir=$1 receive=$2 stream=$3 label=$4 receiver
  (cd "$dir" && timeout 120 ffmpeg -v error -i "$receive" -frames:v 10 -y got%02d.png >receiver.txt 2>&1) &
  receiver=$!
  sleep 0.5
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 "$with_xvfb" 1024x768 "$here/inside_xvfb.sh" "$dir" \
    "$dir/steps.sh" --frames 1000000 --stream "$stream") || fail "${label}exit status $?"
  wait "$receiver" || fail "${label}the receiver got no 10 pictures: $(cat "$dir/receiver.txt")"
}

require() {
  local tool need
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh)"; exit 1; }
  done
  for need in morux morulib/midiport.so effect_bank000/subbank00/flicker.so; do
    [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
  done
}
