// Replays the fuzzer's seed corpus through the reader: every seed decodes to
// a full picture or is refused with a reason (run it in the sanitizer build
// to have out-of-bounds access caught).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sgi_image.h"

namespace {

TEST(SgiSeedCorpus, EverySeedDecodesOrIsRefused)
{
    int decoded = 0;
    int refused = 0;
    for (const auto &entry : std::filesystem::directory_iterator(MORUX_SGI_SEED_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
        const morux::SgiDecodeResult r = morux::decodeSgiMemory(bytes.data(), bytes.size());
        SCOPED_TRACE(entry.path().filename().string());
        if (r.ok()) {
            ++decoded;
            ASSERT_NE(r.image.pixels, nullptr);
            ASSERT_GT(r.image.width, 0);
            ASSERT_GT(r.image.height, 0);
            const std::size_t n = static_cast<std::size_t>(r.image.width) * static_cast<std::size_t>(r.image.height) * 4;
            unsigned sum = 0;
            for (std::size_t i = 0; i < n; ++i)
                sum += r.image.pixels.get()[i];
            EXPECT_GT(sum, 0u);
        } else {
            ++refused;
            EXPECT_EQ(r.image.pixels, nullptr);
            EXPECT_FALSE(r.message.empty());
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
