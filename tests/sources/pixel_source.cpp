/*
 * Test helpers that load a staged pixel-source library, build the frame morux would hand it, check
 * what the source wrote back and release the frame. A test runs them in that order, opening the
 * frame with the source's own OpenPixelFile between bankFrame and expectPicture.
 */
#include "pixel_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "dynamic_library.h"

namespace morux_test {

PixelSourceCalls loadStagedPixelSource(const std::string &name)
{
    PixelSourceCalls calls;
    morux::DynamicLibrary library;
    // A missing library returns calls with loaded still false.
    if (!library.open(std::string(MORUX_STAGE) + "/morulib/" + name + ".so")) return calls;
    // The library stays open after this local object goes, so the bound pointers remain callable.
    library.keep();
    calls.loaded = MORUX_BIND_EXPORTS(library, calls, MORU_PIXEL_SOURCE_EXPORTS);
    if (calls.loaded) calls.Initialize(0);
    return calls;
}

PixelFrame bankFrame(const std::string &folder, const std::string &name, int slot)
{
    PixelFrame frame;
    // Zeroing leaves unset fields 0, and leaves the last byte of each string 0, so a name that is
    // too long is cut short but still terminated.
    std::memset(&frame, 0, sizeof frame);
    std::strncpy(frame.name, name.c_str(), sizeof frame.name - 1);
    std::strncpy(frame.title, name.c_str(), sizeof frame.title - 1);
    std::strncpy(frame.path, (folder + "/" + name).c_str(), sizeof frame.path - 1);
    frame.slot = slot;
    return frame;
}

void expectPicture(const PixelFrame &frame, const ExpectedPicture &expected)
{
    EXPECT_EQ(frame.dynamic, expected.dynamic);
    EXPECT_EQ(frame.components, 4);
    EXPECT_EQ(frame.imageWidth, expected.imageWidth);
    EXPECT_EQ(frame.imageHeight, expected.imageHeight);
    EXPECT_EQ(frame.textureWidth, expected.textureWidth);
    EXPECT_EQ(frame.textureHeight, expected.textureHeight);
    EXPECT_FLOAT_EQ(frame.smin, expected.smin);
    EXPECT_FLOAT_EQ(frame.tmin, expected.tmin);
    EXPECT_FLOAT_EQ(frame.smax, expected.smax);
    EXPECT_FLOAT_EQ(frame.tmax, expected.tmax);
}

void releaseFrame(const PixelSourceCalls &source, PixelFrame &frame)
{
    source.Finalize(&frame);
    // Finalize leaves the pixels to the caller; nulling them guards against a second free.
    std::free(frame.pixels);
    frame.pixels = nullptr;
}

}  // namespace morux_test
