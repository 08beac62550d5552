#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running morux need.
# Idempotent: does nothing when every package is present.
set -euo pipefail
packages=(
  cmake g++ clang libclang-rt-14-dev pkg-config make ccache
  freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libpng-dev nlohmann-json3-dev
  xvfb xauth xdotool x11-utils
  # libjack-jackd2-dev stands beside librtmidi-dev on purpose: alone,
  # librtmidi-dev pulls JACK 1's libjack-dev, which conflicts with jackd2, and
  # installing jackd2 afterwards would remove librtmidi-dev.
  libjack-jackd2-dev librtmidi-dev jackd2 python3-rtmidi
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  # recording: RGBA to the encoder's 4:2:0 planes, SIMD on the worker thread
  libyuv-dev
  imagemagick libtinyobjloader-dev
  libfreetype-dev fonts-dejavu-core python3
  frei0r-plugins frei0r-plugins-dev
  liblo-dev liblo-tools ableton-link-dev
  # offline render without an X server (EGL on Mesa's surfaceless platform)
  libegl-dev libegl1-mesa
  # movie: HAP's Snappy compression, undone to upload S3TC blocks as they are
  libsnappy-dev
  # stills: the PNG, JPEG and WebP readers, EXIF orientation; Pillow and
  # cwebp write the test pictures.
  libspng-dev libjpeg62-turbo-dev libwebp-dev libexif-dev webp python3-pil
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
