/*
 * Places a side x side square centred on a render region in window pixels, works out which part of
 * that texture the region covers, and copies the square from the read buffer into a texture slot.
 */
#include "feedback_copy.h"

namespace morux {

namespace {

// The region's extent centred in the texture, as (min, max) texture coordinates.
void centredSpan(int extent, int side, float &lo, float &hi)
{
    if (extent > side) {
        lo = 0.0f;
        hi = 1.0f;
        return;
    }
    const float twice = 2.0f * static_cast<float>(side);
    // Extent 400 in a side of 512 gives lo 112/1024 (about 0.109) and hi 912/1024 (about 0.891).
    lo = static_cast<float>(side - extent) / twice;
    hi = static_cast<float>(side + extent) / twice;
}

}  // namespace

FeedbackCopy feedbackCopyFor(const RenderRegion &region, int side)
{
    FeedbackCopy copy;
    // Integer halves: a region at x 100, width 400, with side 512 gives x0 = 100 + 200 - 256 = 44.
    copy.x0 = region.x + region.width / 2 - side / 2;
    copy.y0 = region.y + region.height / 2 - side / 2;
    centredSpan(region.width, side, copy.rect.smin, copy.rect.smax);
    centredSpan(region.height, side, copy.rect.tmin, copy.rect.tmax);
    return copy;
}

FeedbackCopy copyIntoFeedback(TextureSlot &slot, const RenderRegion &region, int side)
{
    const FeedbackCopy copy = feedbackCopyFor(region, side);
    // glCopyTexImage2D writes into the texture bound to GL_TEXTURE_2D, so the slot must be bound
    // first.
    slot.bind();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, copy.x0, copy.y0, side, side, 0);
    return copy;
}

}  // namespace morux
