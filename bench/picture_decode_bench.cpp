// Times the PNG/JPEG/WebP reader on one file, the file read from disk each
// time, as the still-image source reads it (no texture limit reached).
//   bench_picture_decode FILE [N]   decodes FILE N times (default 10), prints
//                                   the best and mean milliseconds of one decode
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture_decode.h"

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_picture_decode FILE [N]\n");
        return 1;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
        const morux::DecodedPicture picture = morux::decodePictureMemory(bytes.data(), bytes.size(), {});
        const auto end = std::chrono::steady_clock::now();
        if (!picture.ok()) {
            std::fprintf(stderr, "%s: %s\n", argv[1], picture.error.c_str());
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    double sum = 0;
    for (double t : ms) sum += t;
    std::printf("best_ms=%.3f mean_ms=%.3f runs=%d\n", *std::min_element(ms.begin(), ms.end()), sum / runs, runs);
    return 0;
}
