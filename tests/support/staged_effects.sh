# The effect slots of a staged working directory, as the engine's bank scan
# fills them (sourced by the tests that play effects by name): the "*.so"
# libraries of each sub-bank, in byte order of their names, take its first
# slots, eight at most; an effect's name is its file name cut at the first dot.
#   staged_effect_slots STAGE       prints "name slot" lines, in slot order
#   staged_effect_slot STAGE NAME   prints NAME's slot, or nothing
staged_effect_slots() {
  local stage=$1 sub i file
  for sub in $(seq 0 15); do
    i=0
    while read -r file; do
      [ -n "$file" ] && [ "$i" -lt 8 ] || continue
      echo "${file%%.*} $((sub * 8 + i))"
      i=$((i + 1))
    done < <(cd "$stage/effect_bank000/subbank$(printf %02d "$sub")" 2>/dev/null && ls -1 -- *.so 2>/dev/null | LC_ALL=C sort)
  done
}

staged_effect_slot() {
  staged_effect_slots "$1" | awk -v name="$2" '$1 == name { print $2 }'
}
