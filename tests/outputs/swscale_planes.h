// The reference for the GPU's conversion: the video writer's RGBA path
// (swscale, with the writer's flags) to yuv420p, laid out as
// morux::PictureLayout::Yuv420pPlanes.
#pragma once

#include <cstdint>
#include <vector>

namespace morux_test {

// rgbaBottomUp: width x height RGBA, rows bottom-up; width and height even.
std::vector<uint8_t> swscalePlanes(const uint8_t *rgbaBottomUp, int width, int height);

}  // namespace morux_test
