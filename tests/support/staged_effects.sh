# The effect slots of a staged working directory, as the engine's bank scan
# fills them (sourced by the tests that play effects by name): the files of
# each sub-bank, in byte order of their names, take its first slots, eight at
# most. A "*.so" library is one effect named by its file name cut at the
# first dot; a "*.frei0r" list file offers one effect per plug-in name it
# lists (blank lines and "#" lines skipped); a "*.fs" shader is one effect
# named by its file name without ".fs".
#   staged_effect_slots STAGE [KIND]  prints "name slot kind" lines (kind: so,
#                                     frei0r, fs), in slot order; only KIND's
#                                     when given
#   staged_effect_slot STAGE NAME     prints NAME's slot, or nothing
staged_effect_slots() {
  local stage=$1 only=${2:-} sub i file name
  for sub in $(seq 0 15); do
    i=0
    while read -r file; do
      case "$file" in
      *.frei0r)
        while read -r name; do
          name=${name%%#*}; name=${name//[[:space:]]/}
          [ -n "$name" ] && [ "$i" -lt 8 ] || continue
          [ -z "$only" ] || [ "$only" = frei0r ] && echo "$name $((sub * 8 + i)) frei0r"
          i=$((i + 1))
        done <"$stage/effect_bank000/subbank$(printf %02d "$sub")/$file" ;;
      *.so | *.fs)
        [ "$i" -lt 8 ] || continue
        [ -z "$only" ] || [ "$only" = "${file##*.}" ] && echo "${file%%.*} $((sub * 8 + i)) ${file##*.}"
        i=$((i + 1)) ;;
      esac
    done < <(cd "$stage/effect_bank000/subbank$(printf %02d "$sub")" 2>/dev/null && ls -1 -- *.so *.frei0r *.fs 2>/dev/null | LC_ALL=C sort)
  done
}

staged_effect_slot() {
  staged_effect_slots "$1" | awk -v name="$2" '$1 == name { print $2 }'
}
