/*
 * Builds, once per test program, every movie the movie-source tests read. It runs the ffmpeg
 * command through runFfmpeg, then cuts, overwrites or patches the written bytes in memory. get
 * hands out one static TestMovies whose constructor makes all the files in its scratch folder in a
 * fixed order. That order must hold, because later steps read files made by earlier ones: the
 * truncated, corrupt and undecodable copies come from the lossless and pattern movies. make turns
 * any ffmpeg failure into an exception, so the static stays unbuilt and the next get tries again.
 * quadrantsWithDisplayMatrix copies the quadrants movie on demand with new track-header matrix
 * values.
 */
#include "test_movies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace morux_test {

namespace {

using Bytes = std::vector<char>;

// Reads the whole file as raw bytes. A file that can't be opened gives an empty vector, because
// the stream iterator then starts at its end.
Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode with the default truncation, so any earlier file of that name is replaced.
void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lavfi graph of the colour movie: one solid colour a second.
std::string colourGraph(const char *size)
{
    std::string graph;
    std::string inputs;
    char part[160];
    // Each second becomes its own color source of the given size at 10 pictures a second, lasting
    // 1 s and labelled c0, c1 and so on. The labels are then listed in order as concat's inputs;
    // with three colours the tail reads [c0][c1][c2]concat=n=3:v=1:a=0.
    for (int second = 0; second < kColourSeconds; ++second) {
        const Rgb &c = kSecondColours[second];
        // %02X prints each channel as two hex digits, so {200, 40, 10} becomes 0xC8280A.
        std::snprintf(part, sizeof part, "color=c=0x%02X%02X%02X:s=%s:r=10:d=1[c%d];", c.r, c.g, c.b, size, second);
        graph += part;
        inputs += "[c" + std::to_string(second) + "]";
    }
    return graph + inputs + "concat=n=" + std::to_string(kColourSeconds) + ":v=1:a=0";
}

// Throws instead of returning false, so the first failing command stops the whole build, and the
// message carries its arguments.
void make(const std::string &arguments)
{
    if (!runFfmpeg(arguments)) throw std::runtime_error("ffmpeg failed: " + arguments);
}

}  // namespace

// -nostdin keeps ffmpeg off the terminal, -v error prints only errors, and -y overwrites earlier
// output. Success means std::system returned 0.
bool runFfmpeg(const std::string &arguments)
{
    const std::string command = std::string(FFMPEG_EXECUTABLE) + " -nostdin -v error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

const TestMovies &TestMovies::get()
{
    // A function-local static: built on the first call (thread-safe since C++11), then shared by
    // every test in the program.
    static const TestMovies movies;
    return movies;
}

TestMovies::TestMovies()
{
    // The 320 x 240 graph is shared by the lossless and both H.264 movies. The double quotes keep
    // the shell from reading its semicolons and brackets.
    const std::string small = "-filter_complex \"" + colourGraph("320x240") + "\"";
    // bgr0 keeps FFV1 in RGB, so decoding gives back kSecondColours byte for byte.
    make(small + " -c:v ffv1 -pix_fmt bgr0 " + path(kLosslessColours));
    // +faststart makes the muxer move the index to the front of the MP4 after writing.
    make(small + " -c:v libx264 -pix_fmt yuv420p -movflags +faststart " + path(kH264Colours));
    make("-filter_complex \"" + colourGraph("640x360") + "\" -c:v mpeg4 -q:v 2 " + path(kWideColours));
    make("-f lavfi -i sine=d=1 " + path(kSoundOnly));
    char longGraph[256];
    // The first segment alone is 216 s, which is 2.16e9 units of 100 ns, past 2^31 − 1 ≈ 2.147e9.
    // The second adds 10 s.
    std::snprintf(longGraph, sizeof longGraph,
                  "-filter_complex \"color=c=0x%02X%02X%02X:s=64x48:r=1:d=%d[a];color=c=0x%02X%02X%02X:s=64x48:r=1:d=10[b];"
                  "[a][b]concat=n=2:v=1:a=0\" ",
                  kSecondColours[0].r, kSecondColours[0].g, kSecondColours[0].b, kLongFirstSeconds,
                  kSecondColours[1].r, kSecondColours[1].g, kSecondColours[1].b);
    make(longGraph + std::string("-c:v ffv1 -pix_fmt bgr0 ") + path(kLong));
    writeFile(path(kNotAMovie), Bytes(4096, 'x'));

    const Bytes lossless = readFile(path(kLosslessColours));
    // Keeps the first 2/5 of the bytes, rounded down: a 10000-byte movie keeps 4000.
    writeFile(path(kTruncated), Bytes(lossless.begin(), lossless.begin() + lossless.size() * 2 / 5));

    const std::string indexAtEnd = path("index_at_end.mp4");
    // Without +faststart the MP4 index is written after the picture data, so cutting at half
    // leaves the file with no index.
    make(small + " -c:v libx264 -pix_fmt yuv420p " + indexAtEnd);
    const Bytes indexless = readFile(indexAtEnd);
    writeFile(path(kTruncatedIndexless), Bytes(indexless.begin(), indexless.begin() + indexless.size() / 2));

    // The index stays whole at the front; the picture data behind it is hit.
    make("-f lavfi -i testsrc2=s=320x240:r=10:d=3 -c:v libx264 -pix_fmt yuv420p -movflags +faststart " + path(kPattern));
    make("-i " + path(kPattern) + " -c copy " + path(kPatternTs));
    make("-i " + path(kPattern) + " -c copy " + path(kPatternM2ts));
    Bytes corrupt = readFile(path(kPattern));
    const std::string data = "mdat";
    // Offset of the first "mdat" box type. If there is none, std::search returns end, the offset
    // equals the file size, and the overwrite loop below changes nothing.
    const size_t pictures = static_cast<size_t>(std::search(corrupt.begin(), corrupt.end(), data.begin(), data.end()) - corrupt.begin());
    // Starting 256 bytes past the box type, a 16-byte run is overwritten every 499 bytes. The
    // condition at + 16 < size keeps each run inside the file.
    for (size_t at = pictures + 256; at + 16 < corrupt.size(); at += 499)
        for (size_t i = 0; i < 16; ++i) corrupt[at + i] = static_cast<char>(0x5A ^ (i * 37));
    writeFile(path(kCorrupt), corrupt);
    Bytes zeroed = readFile(path(kPattern));
    // Zeroes everything after the four type letters, leaving the box header and the front index as
    // written.
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(pictures + data.size()), zeroed.end(), 0);
    writeFile(path(kUndecodable), zeroed);

    const std::string patternRgba = path("pattern_pictures.rgba");
    // The ffmpeg command's own decode, one 320 x 240 RGBA picture after another, serves as the
    // reference the tests compare against.
    make("-i " + path(kPattern) + " -f rawvideo -pix_fmt rgba " + patternRgba);
    const Bytes rgba = readFile(patternRgba);
    const size_t pictureBytes = 320 * 240 * 4;
    // Each picture is 320 × 240 × 4 = 307200 bytes. The condition at + pictureBytes <= size drops
    // any trailing partial picture.
    for (size_t at = 0; at + pictureBytes <= rgba.size(); at += pictureBytes)
        patternPictures_.emplace_back(rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                      rgba.begin() + static_cast<std::ptrdiff_t>(at + pictureBytes));

    // @0.5 gives the colour half opacity, and format=yuva444p keeps an alpha plane through the
    // filter chain into each encoder.
    const std::string translucent = "-f lavfi -i color=c=0xC8280A@0.5:s=64x48:r=10:d=1,format=yuva444p ";
    make(translucent + "-c:v libvpx-vp9 -lossless 1 -pix_fmt yuva420p " + path(kAlphaVp9));
    make(translucent + "-c:v libvpx -crf 4 -b:v 1M -auto-alt-ref 0 -pix_fmt yuva420p " + path(kAlphaVp8));
    make(translucent + "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le " + path(kAlphaProRes));
    make(translucent + "-c:v qtrle -pix_fmt argb " + path(kAlphaAnimation));

    // The xstack layout places the four 32 x 16 inputs at top left, right of the first, below the
    // first and diagonally, making 64 x 32. -qp 0 with yuv444p keeps x264 lossless and without
    // chroma subsampling.
    make("-filter_complex \"color=c=red:s=32x16:r=10:d=1[a];color=c=lime:s=32x16:r=10:d=1[b];"
         "color=c=blue:s=32x16:r=10:d=1[c];color=c=white:s=32x16:r=10:d=1[d];"
         "[a][b][c][d]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0\" -c:v libx264 -qp 0 -pix_fmt yuv444p " +
         path(kQuadrants));

    // An AVI names its codec by a four-character code; one that nobody knows
    // leaves a video stream without a decoder.
    const std::string known = path("known_codec.avi");
    make("-f lavfi -i color=c=red:s=64x48:r=10:d=1 -c:v mpeg4 " + known);
    Bytes avi = readFile(known);
    const std::string tag = "FMP4";
    // Each search resumes at the spot just overwritten, which no longer matches, so every "FMP4"
    // in the file is replaced and the loop ends at end().
    for (auto at = std::search(avi.begin(), avi.end(), tag.begin(), tag.end()); at != avi.end();
         at = std::search(at, avi.end(), tag.begin(), tag.end()))
        std::copy_n("ZZQ9", 4, at);
    writeFile(path(kUnknownCodec), avi);
}

std::string TestMovies::quadrantsWithDisplayMatrix(int a, int b, int c, int d) const
{
    Bytes movie = readFile(path(kQuadrants));
    const std::string box = "tkhd";
    const auto at = std::search(movie.begin(), movie.end(), box.begin(), box.end());
    if (at == movie.end()) throw std::runtime_error("no track header in " + path(kQuadrants));
    // From the box type: version, flags, the times, track, duration, layer,
    // group, volume (40 bytes; 12 more for version 1's 64-bit times), then
    // the matrix a, b, u, c, d, v, x, y, w; a to d in 16.16 fixed point.
    const size_t matrix = static_cast<size_t>(at - movie.begin()) + 4 + (at[4] == 1 ? 52 : 40);
    const int values[4] = {a, b, c, d};
    // Byte offsets inside the matrix: a at 0, b at 4, u at 8 is skipped, c at 12, d at 16.
    const size_t offsets[4] = {0, 4, 12, 16};
    for (int i = 0; i < 4; ++i) {
        // 16.16 fixed point: 1 becomes 0x00010000, and −1 (−65536) becomes 0xFFFF0000 after the
        // cast.
        const uint32_t fixed = static_cast<uint32_t>(values[i] * 65536);
        // Big-endian: k = 0 writes bits 24 to 31 first.
        for (int k = 0; k < 4; ++k) movie[matrix + offsets[i] + k] = static_cast<char>(fixed >> (24 - 8 * k));
    }
    char name[64];
    // The name carries the four values, e.g. quadrants_0_1_-1_0.mp4, so each matrix gets its own
    // file and a repeated call overwrites the same one.
    std::snprintf(name, sizeof name, "quadrants_%d_%d_%d_%d.mp4", a, b, c, d);
    writeFile(path(name), movie);
    // Answers only the bare name; callers pass it through path for the full location.
    return name;
}

}  // namespace morux_test
