/*
 * Keeps a scrolling block of fixed-width lines and draws them as textured quads cut from one font
 * image shared by every panel. pushLine shifts rows toward the top and writes row 0. draw maps
 * each visible character through glyphCell and emits one unit quad per glyph inside a columns by
 * rows orthographic frame, so column and row indices are the quad's corner directly. Nothing is
 * drawn until loadFont has produced a valid texture.
 */
#include "text_panel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "overlay.h"
#include "path_join.h"
#include "image_texture.h"

namespace morux {

namespace {

// The font texture, created once for the whole process and never freed.
ImageTexture *fontTexture = nullptr;

}  // namespace

GlyphCell glyphCell(unsigned char c)
{
    // Control codes and bytes above 127 give an empty cell, and draw skips them, leaving a blank
    // column.
    if (c < 32 || c > 127) return {};
    const int k = c - 32;
    // For 'A' (65): k = 33, grid column 33 % 16 = 1 so u = 1/16, grid row 33 / 16 = 2 so v = 1 -
    // 2/8 - 1/8 = 0.625. Grid row 0 (codes 32..47) is the top band of the texture.
    return {true, static_cast<float>(k % 16) / 16.0f, 1.0f - static_cast<float>(k / 16) / 8.0f - 1.0f / 8.0f};
}

TextPanel::TextPanel(int columns, int rows)
    : columns_(std::max(columns, 0)), rows_(std::clamp(rows, 0, kMaxRows))
{
    clear();
}

void TextPanel::loadFont(const std::string &resourceFolder, const std::string &decoderPath)
{
    if (fontTexture) return;
    fontTexture = new ImageTexture();
    fontTexture->load(pathJoin(resourceFolder, "ascii.rgb").c_str(), decoderPath);
}

bool TextPanel::fontLoaded() { return fontTexture && fontTexture->valid(); }

void TextPanel::clear()
{
    // Only each row's first byte is cleared, which is enough because rows are read only up to
    // their terminator.
    for (int row = rows_ - 1; row >= 0; --row) lines_[row][0] = '\0';
}

void TextPanel::pushLine(const char *text)
{
    if (rows_ == 0) return;
    // Copied first: the text may be one of this panel's own rows.
    char line[kRowBytes];
    const size_t length = text ? strnlen(text, kRowBytes - 1) : 0;
    std::memcpy(line, text ? text : "", length);
    line[length] = '\0';
    // Runs from the top row down, so each row is copied before it is overwritten. Whole kRowBytes
    // blocks carry each row's terminator with it.
    for (int row = rows_ - 1; row >= 1; --row) std::memcpy(lines_[row], lines_[row - 1], kRowBytes);
    std::memcpy(lines_[0], line, length + 1);
}

std::string_view TextPanel::visibleText(int row) const
{
    const std::string_view text(lines_[row]);
    return text.substr(0, std::min(text.size(), static_cast<size_t>(columns_)));
}

static void emitGlyphQuad(const GlyphCell &cell, float x, float y)
{
    const float du = 1.0f / 16.0f, dv = 1.0f / 8.0f;
    glTexCoord2f(cell.u, cell.v);
    glVertex3f(x, y, 0.0f);
    glTexCoord2f(cell.u + du, cell.v);
    glVertex3f(x + 1.0f, y, 0.0f);
    glTexCoord2f(cell.u + du, cell.v + dv);
    glVertex3f(x + 1.0f, y + 1.0f, 0.0f);
    glTexCoord2f(cell.u, cell.v + dv);
    glVertex3f(x, y + 1.0f, 0.0f);
}

void TextPanel::draw() const
{
    if (!fontLoaded()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    fontTexture->bind();

    pushOrthoFrame(columns_, rows_);

    glBegin(GL_QUADS);
    for (int row = 0; row < rows_; ++row) {
        const std::string_view text = visibleText(row);
        for (size_t column = 0; column < text.size(); ++column) {
            const GlyphCell cell = glyphCell(static_cast<unsigned char>(text[column]));
            if (cell.present) emitGlyphQuad(cell, static_cast<float>(column), static_cast<float>(row));
        }
    }
    glEnd();
    glEnable(GL_DEPTH_TEST);
    popOrthoFrame();
}

}  // namespace morux
