// Movies made with the ffmpeg command for the movie-source tests, once per test
// program, in a scratch folder. The colour movies show one solid colour per
// second for three seconds, at 10 pictures a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace morux_test {

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kColourSeconds = 3;
constexpr Rgb kSecondColours[kColourSeconds] = {{200, 40, 10}, {30, 180, 90}, {20, 60, 220}};

// Runs ffmpeg quietly with the given arguments; true on success.
bool runFfmpeg(const std::string &arguments);

class TestMovies {
public:
    static const TestMovies &get();

    const std::string &folder() const { return scratch_.path(); }
    std::string path(const std::string &name) const { return scratch_.file(name); }

    // Lossless RGB colour movie, 320 x 240 (exact colours).
    static constexpr const char *kLosslessColours = "colours_ffv1.mkv";
    // H.264 colour movie, 320 x 240, index at the front.
    static constexpr const char *kH264Colours = "colours_h264.mp4";
    // MPEG-4 colour movie, 640 x 360.
    static constexpr const char *kWideColours = "colours_wide.avi";
    // Only a sound stream.
    static constexpr const char *kSoundOnly = "sound_only.wav";
    // Text bytes under a movie's name.
    static constexpr const char *kNotAMovie = "not_a_movie.mp4";
    // The lossless movie cut after 40 % of its bytes.
    static constexpr const char *kTruncated = "truncated.mkv";
    // The H.264 movie with the index at the end, cut after half of its bytes.
    static constexpr const char *kTruncatedIndexless = "truncated_indexless.mp4";
    // 64 x 48 at one picture a second: kSecondColours[0] for the first
    // kLongFirstSeconds seconds, then kSecondColours[1] for 10 seconds; longer
    // than a 32-bit count of 100-nanosecond units reaches.
    static constexpr const char *kLong = "long_ffv1.mkv";
    static constexpr int kLongFirstSeconds = 216;
    // A moving test pattern, H.264, 320 x 240, index at the front.
    static constexpr const char *kPattern = "pattern_h264.mp4";
    // The pattern movie's stream (x264's defaults: B-frames) in MPEG-TS and
    // M2TS, as OBS and camcorders record: the first picture's display time
    // lies behind the first packet's decode time.
    static constexpr const char *kPatternTs = "pattern_h264.ts";
    static constexpr const char *kPatternM2ts = "pattern_h264.m2ts";
    // The pattern movie with runs of its picture data overwritten by garbage.
    static constexpr const char *kCorrupt = "corrupt.mp4";
    // The pattern movie with all of its picture data zeroed: a whole index and
    // a video stream, but no picture that decodes.
    static constexpr const char *kUndecodable = "undecodable.mp4";
    // The pattern movie's pictures as RGBA, decoded by the ffmpeg command
    // (kPatternPictures at kPatternRate pictures a second).
    static constexpr int kPatternPictures = 30;
    static constexpr int kPatternRate = 10;
    const std::vector<std::vector<uint8_t>> &patternPictures() const { return patternPictures_; }
    // 64 x 48 movies of one colour at alpha kTranslucentAlpha, one second at
    // 10 pictures a second, in every codec that carries alpha: VP9 and VP8 in
    // WebM (alpha beside the picture), ProRes 4444, QuickTime Animation.
    static constexpr Rgb kTranslucentColour = {200, 40, 10};
    static constexpr int kTranslucentAlpha = 128;
    static constexpr const char *kAlphaVp9 = "alpha_vp9.webm";
    static constexpr const char *kAlphaVp8 = "alpha_vp8.webm";
    static constexpr const char *kAlphaProRes = "alpha_prores4444.mov";
    static constexpr const char *kAlphaAnimation = "alpha_qtrle.mov";
    // 64 x 32, one second at 10 pictures a second: four 32 x 16 quadrants of
    // kQuadrantColours (top left, top right, bottom left, bottom right),
    // H.264 lossless, MP4.
    static constexpr const char *kQuadrants = "quadrants.mp4";
    static constexpr Rgb kQuadrantColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // A copy of kQuadrants whose track header carries the display matrix with
    // a, b, c, d (each -1, 0 or 1, in QuickTime's order: a displayed point is
    // (a x + c y, b x + d y)); answers its file name.
    std::string quadrantsWithDisplayMatrix(int a, int b, int c, int d) const;
    // A video stream whose codec no decoder knows.
    static constexpr const char *kUnknownCodec = "unknown_codec.avi";

private:
    TestMovies();
    ScratchFolder scratch_;
    std::vector<std::vector<uint8_t>> patternPictures_;
};

}  // namespace morux_test
