/*
 * Builds numbered layout keys and draws text panels into layout rectangles.
 */
#include "panel_parts.h"

#include <GL/gl.h>

#include "text_panel.h"

namespace morux {

void appendNumberedKeys(std::vector<std::string> &keys, const char *prefix, int count)
{
    // Counts from 1; a count of 0 or less adds nothing.
    for (int n = 1; n <= count; ++n) keys.push_back(prefix + std::to_string(n));
}

void drawTextIn(const TextPanel &text, const std::optional<PixelRect> &rect)
{
    if (!rect) return;
    glViewport(rect->x, rect->y, rect->width, rect->height);
    text.draw();
}

}  // namespace morux
