// A block of fixed-pitch text (columns x rows) drawn from the 16 x 8 glyph grid
// of the shared font image. Row 0 is the newest line and the bottom row on
// screen; a panel fills whatever GL viewport the caller has set.
#pragma once

#include <string>
#include <string_view>

namespace morux {

// Where character code c lies in the font texture: (u, v) is the lower-left
// corner of its 1/16 x 1/8 cell. Codes outside 32..127 have no cell.
struct GlyphCell {
    bool present = false;
    float u = 0.0f, v = 0.0f;
};
GlyphCell glyphCell(unsigned char c);

class TextPanel {
public:
    static constexpr int kMaxRows = 100;
    static constexpr int kRowBytes = 100;  // 99 characters and the terminator

    // Rows beyond kMaxRows are not kept; no GL is touched.
    TextPanel(int columns, int rows);
    TextPanel(const TextPanel &) = delete;
    TextPanel &operator=(const TextPanel &) = delete;

    // Loads "<resourceFolder>/ascii.rgb" through the image reader library at
    // decoderPath as the font shared by every panel; later calls do nothing.
    // Needs a current GL context.
    static void loadFont(const std::string &resourceFolder, const std::string &decoderPath);
    static bool fontLoaded();

    void clear();
    // Scrolls every row up by one (the top row is lost) and puts text, cut to
    // 99 characters, into row 0.
    void pushLine(const char *text);
    // One batch of glyph quads into the current viewport; nothing while the
    // font is not loaded. Leaves blending and texturing on, the colour white.
    void draw() const;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const char *line(int row) const { return lines_[row]; }
    // The part of a row that is drawn: its first `columns` characters.
    std::string_view visibleText(int row) const;

private:
    int columns_;
    int rows_;
    char lines_[kMaxRows][kRowBytes];
};

}  // namespace morux
