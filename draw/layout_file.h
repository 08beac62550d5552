// Layout files (.lay): records of a key token and four numbers, read as
// whitespace-separated tokens, matched against a reader's key table.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace morux {

// A rectangle in window pixels, origin lower left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    // Edges included.
    bool contains(int px, int py) const { return x <= px && px <= x + width && y <= py && py <= y + height; }
    // The nearest coordinates inside, edges included: where a drag that left
    // the rectangle holds its control.
    int nearestX(int px) const { return std::clamp(px, x, x + width); }
    int nearestY(int py) const { return std::clamp(py, y, y + height); }
    bool operator==(const PixelRect &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// A rectangle placed on a screen of one size, carried to a screen of another:
// each edge scaled on its own, truncated, so that rectangles sharing an edge
// still share it and none overlap. Sizes of 0 give the rectangle unchanged.
inline PixelRect scaleRect(const PixelRect &r, int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    if (fromWidth <= 0 || fromHeight <= 0) return r;
    const auto sx = [&](int e) { return static_cast<int>(static_cast<long long>(e) * toWidth / fromWidth); };
    const auto sy = [&](int e) { return static_cast<int>(static_cast<long long>(e) * toHeight / fromHeight); };
    return {sx(r.x), sy(r.y), sx(r.x + r.width) - sx(r.x), sy(r.y + r.height) - sy(r.y)};
}

// Fractions (fx, fy, fw, fh) of a panel rectangle as pixels, computed in
// double precision and truncated toward zero.
PixelRect fractionToPixels(const PixelRect &panel, const float fractions[4]);

enum class RecordKind {
    Absolute,    // "%s %d %d %d %d": x, y, width, height in pixels
    Fractional,  // "%s %f %f %f %f": fractions of the panel rectangle
    Colour,      // "%s %f %f %f %f": red, green, blue, alpha
};

// What a reader prints to standard output while it reads.
enum class LayoutEcho {
    None,
    MatchedPixels,   // each match: "%s %d %d %d %d" with the key's pixels
    RecordsAndFractions,  // each record "%s %f %f %f %f"; each match again with its fractions
    RecordsAndPixels,     // each record "%s %f %f %f %f"; each match "%s %d %d %d %d"
};

// One key of a reader's table. `rect` is empty while the file has not placed
// the key: such an element is absent.
struct LayoutEntry {
    std::string key;
    float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // fractions or colour (not for absolute records)
    std::optional<PixelRect> rect;
    bool found = false;
};

class LayoutTable {
public:
    explicit LayoutTable(const std::vector<std::string> &keys);

    const std::vector<LayoutEntry> &entries() const { return entries_; }
    // The entry of a key of the table (nullptr for a key the table lacks).
    const LayoutEntry *find(const std::string &key) const;
    const LayoutEntry &operator[](size_t index) const { return entries_[index]; }
    size_t size() const { return entries_.size(); }

    // Reads records from text until its end; panel is the rectangle that
    // fractional records are converted against.
    void readText(const std::string &text, RecordKind kind, const PixelRect &panel, LayoutEcho echo);
    // Reads the file at path; a file that cannot be opened leaves every entry as it was.
    void readFile(const std::string &path, RecordKind kind, const PixelRect &panel, LayoutEcho echo);

private:
    std::vector<LayoutEntry> entries_;
};

}  // namespace morux
