#!/usr/bin/env bash
# cmake --install into a temporary prefix: the tree, the pkg-config file that
# compiles the example effect, and morux-launch making a working directory
# and starting morux in it.
#   install_test.sh BUILD_DIR SOURCE_DIR WITH_XVFB
set -euo pipefail
build_dir=$1
source_dir=$2
with_xvfb=$3
. "$(dirname "$0")/test_lib.sh"

prefix="$tmp_root/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && find . -path '*/morux/morux' -type f | head -n 1)
libdir=${libdir%/morux}

while read -r path; do
  path=${path/@LIB@/$libdir}
  check "installed: $path" [ -e "$prefix/$path" ]
done <<'TABLE'
@LIB@/morux
@LIB@/morulib/imgdecode.so
@LIB@/morulib/imagefeed.so
@LIB@/morulib/moviefeed.so
@LIB@/morulib/moviefeed_ffmpeg.so
@LIB@/morulib/screenfeed.so
@LIB@/morulib/midiport.so
@LIB@/morulib/videowriter.so
share/morux/resources/ascii.rgb
share/morux/resources/screen1024x768.lay
share/morux/texture_bank000/subbank04/movs/plasma.mp4
share/morux/effect_data/meshview
include/morux/moruChanData.h
include/morux/moruExport.h
include/morux/moruControllers.h
bin/morux-launch
bin/morux-import-media
bin/skinprobe
share/doc/morux/operator-guide.md
share/doc/morux/plugin-guide.md
share/doc/morux/examples/plugin/spinquad.c
TABLE
# Every effect of the staged bank, in its sub-bank, and nothing else.
staged_effects=$(cd "$build_dir/stage" && find effect_bank000 -name '*.so' | sort)
check "the staged bank has effects" [ -n "$staged_effects" ]
check "the installed effects are the staged ones, in the same sub-banks" \
  [ "$(cd "$prefix/$libdir" && find effect_bank000 -name '*.so' | sort)" = "$staged_effects" ]

pc_file=$(find "$prefix" -name morux-plugin.pc | head -n 1)
check "morux-plugin.pc is installed" [ -n "$pc_file" ]
export PKG_CONFIG_PATH=${pc_file%/*}
includedir=$(pkg-config --variable=includedir morux-plugin)
check "pkg-config's include folder is the prefix's include/morux" \
  [ "$(cd "$includedir" && pwd -P)" = "$(cd "$prefix/include/morux" && pwd -P)" ]
cc -std=c11 -Wall -Wextra -Werror $(pkg-config --cflags morux-plugin) \
   -o "$tmp_root/spinquad.so" "$source_dir/examples/plugin/spinquad.c" $(pkg-config --libs morux-plugin)
check "the example compiles with pkg-config's flags alone" [ -f "$tmp_root/spinquad.so" ]
# The guide's own compile line links a plug-in that takes the beat phase with
# fmodf, even when undefined symbols are refused.
guide_line=$(grep -m1 '^    cc .*pkg-config' "$prefix/share/doc/morux/plugin-guide.md")
printf '#include <math.h>\nfloat beat_phase(float t, float p) { return fmodf(t, p) / p; }\n' >"$tmp_root/phase.c"
(cd "$tmp_root" && eval "${guide_line//spinquad/phase} -Wl,--no-undefined") || true
check "the guide's compile line links fmodf" [ -f "$tmp_root/phase.so" ]
cmake -S "$prefix/share/doc/morux/examples/plugin" -B "$tmp_root/example" >/dev/null
cmake --build "$tmp_root/example" >/dev/null
check "the installed example builds with its CMakeLists.txt" [ -f "$tmp_root/example/spinquad.so" ]

# First use makes the working directory; a user's effect goes into a bank of it.
work="$tmp_root/home/morux"
log=$(HOME="$tmp_root/home" "$with_xvfb" 1024x768 "$prefix/bin/morux-launch" --frames 2 2>&1)
check "morux-launch makes ~/morux" contains "$log" "morux-launch: making the working directory $work"
check "the working directory names its resources" [ "$(cat "$work/resource.txt")" = resources ]
check "morux loads the installed effects there" contains "$log" "Loading effect vapor 12"
check "morux opens the installed movies there" contains "$log" "callback::Reading  Movie file ...plasma.mp4"
mkdir -p "$work/effect_bank000/subbank02"
cp "$tmp_root/spinquad.so" "$work/effect_bank000/subbank02/"
log=$(HOME="$tmp_root/home" "$with_xvfb" 1024x768 "$prefix/bin/morux-launch" --frames 2 2>&1)
check "a second start keeps the working directory" lacks "$log" "making the working directory"
check "a user's effect in the working directory loads" contains "$log" "Loading effect spinquad 16"
check "the installed banks stay untouched" [ ! -e "$prefix/$libdir/effect_bank000/subbank02" ]
finish
