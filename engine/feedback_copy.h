// The feedback copy: the square block of the back buffer centred on the
// render region that becomes texture slot 0 after all tracks are drawn, and
// the part of it that lies over the region.
#pragma once

#include "moruChanData.h"
#include "screen_layout.h"
#include "texture_slot.h"

namespace morux {

struct FeedbackCopy {
    int x0 = 0;  // lower-left corner of the copied block in window pixels
    int y0 = 0;
    MoruTexRect rect{};  // the region's part of the side x side texture
};

// A region wider (taller) than side covers the whole texture on that axis.
FeedbackCopy feedbackCopyFor(const RenderRegion &region, int side);

// Copies that block of the current read buffer into slot's texture (side x
// side RGBA) and answers the copy's rectangle.
FeedbackCopy copyIntoFeedback(TextureSlot &slot, const RenderRegion &region, int side);

}  // namespace morux
