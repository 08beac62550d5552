# Sourced by sgi_vs_imagemagick.sh and jpeg_vs_imagemagick.sh: times a
# reader's benchmark program against ImageMagick's convert on one file.
#   versus_imagemagick BENCH FILE DESCRIPTION RUNS
# BENCH FILE [N] decodes FILE N times and prints "best_ms=T ...". Prints the
# best wall and CPU times of both whole processes, the reader's best time in
# its process, and the ratios (ImageMagick time / reader time; above 1 means
# the reader is faster).

# Best wall time and best CPU time (user + system) in milliseconds of a whole
# command over $runs runs; CPU time is the steadier figure on a busy machine.
best_ms() {
  local best_wall="" best_cpu="" TIMEFORMAT='%R %U %S' times
  for _ in $(seq "$runs"); do
    times=$( { time "$@" >/dev/null; } 2>&1 )
    read -r best_wall best_cpu < <(awk -v t="$times" -v w="$best_wall" -v c="$best_cpu" 'BEGIN {
      split(t, f, " "); wall = f[1] * 1000; cpu = (f[2] + f[3]) * 1000
      if (w != "" && w < wall) wall = w; if (c != "" && c < cpu) cpu = c
      print wall, cpu }')
  done
  echo "$best_wall $best_cpu"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

versus_imagemagick() {
  local bench=$1 file=$2 description=$3 runs=$4 magick_wall magick_cpu process_wall process_cpu decode_ms
  local magick="ImageMagick convert file.${file##*.} rgba:/dev/null"
  read -r magick_wall magick_cpu < <(best_ms convert "$file" rgba:/dev/null)
  read -r process_wall process_cpu < <(best_ms "$bench" "$file" 1)
  decode_ms=$("$bench" "$file" "$runs" | sed -n 's/^best_ms=\([0-9.]*\).*/\1/p')
  echo "file: $(stat -c %s "$file") bytes, $description; best of $runs runs"
  printf '%-44s %9s %9s\n' "" "wall ms" "CPU ms"
  printf '%-44s %9.1f %9.1f\n' "$magick" "$magick_wall" "$magick_cpu"
  printf '%-44s %9.1f %9.1f\n' "$(basename "$bench"), whole process, one decode" "$process_wall" "$process_cpu"
  printf '%-44s %9.1f\n' "reader in process (file read + decode)" "$decode_ms"
  echo "ratio ImageMagick / reader: wall $(ratio "$magick_wall" "$process_wall"), CPU $(ratio "$magick_cpu" "$process_cpu"), in process $(ratio "$magick_wall" "$decode_ms")"
}
