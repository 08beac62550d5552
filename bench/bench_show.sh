# The working folders the benches play in, on the staged program's resources
# and libraries. Sourced by run-all.sh and the bench scripts; they set $stage
# (the staged program's folder) and $bench (the built benches) first.

# A working directory with reelplay as effect slot 0; "noscreen" leaves the
# screen source out, so that slot 0 is an ordinary bank slot.
make_working_dir() {
  local dir=$1 screen=${2:-screen}
  mkdir -p "$dir/morulib" "$dir/effect_bank000/subbank00"
  cp "$stage/resource.txt" "$dir/"
  ln -s "$stage/resources" "$dir/resources"
  for library in "$stage"/morulib/*.so; do
    [[ $screen == noscreen && $(basename "$library") == screenfeed.so ]] && continue
    ln -s "$library" "$dir/morulib/"
  done
  ln -s "$stage/effect_bank000/subbank00/reelplay.so" "$dir/effect_bank000/subbank00/"
}

# MIDI script: tracks 0 to count-1 on reelplay (effect 0), texture slot
# track + 1 (slot 0 is the feedback texture), full volume.
write_track_script() {
  local file=$1 count=$2
  for ((channel = 0; channel < count; ++channel)); do
    printf '0 b%x 52 0\n0 b%x 53 %d\n0 b%x 7 127\n' $channel $channel $((channel + 1)) $channel
  done >"$file"
}

# A working directory (make_working_dir) with sixteen 512x512 pictures in
# texture slots 1 to 16 and the script SCRIPT making tracks 0 to 15 audible
# on them.
make_sixteen_track_show() {
  local dir=$1 script=$2
  make_working_dir "$dir"
  for s in 00 01 02; do mkdir -p "$dir/texture_bank000/subbank$s/imgs"; done
  "$bench/bench_make_pictures" 512 512 "$dir"/texture_bank000/subbank00/imgs/p{1..7}.rgb \
    "$dir"/texture_bank000/subbank01/imgs/p{1..8}.rgb "$dir/texture_bank000/subbank02/imgs/p1.rgb"
  write_track_script "$script" 16
}
