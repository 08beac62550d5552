// The staged morulib/imgdecode.so as the engine binds it: one export that
// decodes a file, the process ending when the file is missing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "moruImgDecode.h"
#include "sgi_test_files.h"
#include "sgi_writer.h"

namespace {

// A fixture that opens the staged library again for each test and resolves its loader export. The
// ASSERTs in SetUp end the test when either step fails. TearDown closes the handle only if dlopen
// gave one.
class ImgDecodeLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
        // dlerror's text instead of at the first call. RTLD_LOCAL keeps the library's symbols out
        // of later global lookups.
        handle_ = dlopen(MORUX_STAGE "/morulib/imgdecode.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        loader_ = reinterpret_cast<MoruImgDecodeLoader>(dlsym(handle_, "IMGDECODELoader"));
        ASSERT_NE(loader_, nullptr);
    }
    void TearDown() override
    {
        if (handle_)
            dlclose(handle_);
    }

    void *handle_ = nullptr;
    MoruImgDecodeLoader loader_ = nullptr;
};

TEST_F(ImgDecodeLibrary, LoaderAnswersRgbaRowsBottomFirstAndTheStoredChannels)
{
    const morux_test::TempDir dir;
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // three pixels, bottom to top
    const std::string path = dir.file("column.rgb");
    // Writes a 1 x 3 picture from packed RGB bytes, so the loader reads a real run-length file
    // from disk.
    ASSERT_TRUE(morux::writeSgi(path, 1, 3, 3, rgb, morux::PixelLayout::Packed, morux::SgiStorage::RunLength));
    int width = 0, height = 0, components = 0;
    unsigned char *pixels = loader_(path.c_str(), &width, &height, &components);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(components, 3);
    // 1 x 3 pixels at 4 bytes each gives 12 bytes. Each stored RGB triple gains alpha 255, while
    // components still reports the 3 stored channels.
    EXPECT_EQ(morux_test::Bytes(pixels, pixels + 12), (morux_test::Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
    std::free(pixels);
}

TEST_F(ImgDecodeLibrary, ExportsNothingButTheLoader)
{
    // dlsym must find neither of these symbols in the library.
    EXPECT_EQ(dlsym(handle_, "_ZN5morux15decodeSgiMemoryEPKhm"), nullptr);
    EXPECT_EQ(dlsym(handle_, "_ZN5morux13loadSgiOrExitEPKcPiS2_S2_"), nullptr);
}

TEST_F(ImgDecodeLibrary, NotAnSgiFileAnswersNull)
{
    const morux_test::TempDir dir;
    const std::string path = dir.writeText("text.rgb", "plain text, not a picture\n");
    int width = 0, height = 0, components = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(loader_(path.c_str(), &width, &height, &components), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not an SGI RGB file"), std::string::npos);
}

using ImgDecodeLibraryDeathTest = ImgDecodeLibrary;

TEST_F(ImgDecodeLibraryDeathTest, MissingFileEndsTheProcessWithStatusOne)
{
    int width = 0, height = 0, components = 0;
    // EXPECT_EXIT runs the loader in a child process. The anchored regex requires stderr to be
    // exactly the path followed by the system's message.
    EXPECT_EXIT(loader_("no/such/skin.rgb", &width, &height, &components), testing::ExitedWithCode(1),
                "^no/such/skin.rgb: No such file or directory\n$");
}

}  // namespace
