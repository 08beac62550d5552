// Times the SGI RGB reader on one file, the file read from disk each time.
//   bench_sgi_decode make FILE   writes the 2048 x 2048 RGBA run-length test picture
//   bench_sgi_decode FILE [N]    decodes FILE N times (default 10), prints the
//                                best and mean milliseconds of one decode
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sgi_image.h"
#include "sgi_writer.h"

namespace {

constexpr int kSide = 2048;

// A skin-like mix: flat areas (long runs), stepped ramps (short runs) and a
// noisy disc (literal runs).
std::vector<unsigned char> testPicture()
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    unsigned noise = 12345;
    unsigned char *p = rgba.data();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x, p += 4) {
            noise = noise * 1103515245u + 12345u;
            const int dx = x - kSide / 2;
            const int dy = y - kSide / 2;
            const bool inDisc = dx * dx + dy * dy < (kSide / 4) * (kSide / 4);
            p[0] = static_cast<unsigned char>(x / 8);
            p[1] = static_cast<unsigned char>(y / 8);
            p[2] = inDisc ? static_cast<unsigned char>(noise >> 16) : 40;
            p[3] = x < kSide / 2 ? 255 : static_cast<unsigned char>(y / 16);
        }
    }
    return rgba;
}

int makePicture(const char *path)
{
    const std::vector<unsigned char> rgba = testPicture();
    if (!morux::writeSgi(path, kSide, kSide, 4, rgba.data(), morux::PixelLayout::Rgba, morux::SgiStorage::RunLength)) {
        std::perror(path);
        return 1;
    }
    return 0;
}

int timeDecodes(const char *path, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const morux::SgiDecodeResult r = morux::decodeSgiFile(path);
        const auto end = std::chrono::steady_clock::now();
        if (!r.ok()) {
            std::fprintf(stderr, "%s: %s\n", path, r.message.c_str());
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    double sum = 0;
    for (double t : ms)
        sum += t;
    std::printf("best_ms=%.3f mean_ms=%.3f runs=%d\n", *std::min_element(ms.begin(), ms.end()), sum / runs, runs);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return makePicture(argv[2]);
    if (argc == 2 || argc == 3)
        return timeDecodes(argv[1], argc == 3 ? std::max(1, std::atoi(argv[2])) : 10);
    std::fprintf(stderr, "usage: bench_sgi_decode make FILE | bench_sgi_decode FILE [N]\n");
    return 1;
}
