#include "layout_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

namespace morux {

namespace {

// Truncates toward zero; a value beyond int (a corrupt file's 1e30 or inf)
// is held at int's limits and NaN is 0, since converting them is undefined.
int pixelsFrom(double value)
{
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

PixelRect fractionToPixels(const PixelRect &panel, const float fractions[4])
{
    return {pixelsFrom(panel.x + static_cast<double>(panel.width) * fractions[0]),
            pixelsFrom(panel.y + static_cast<double>(panel.height) * fractions[1]),
            pixelsFrom(static_cast<double>(panel.width) * fractions[2]),
            pixelsFrom(static_cast<double>(panel.height) * fractions[3])};
}

namespace {

constexpr size_t kMaxKeyLength = 99;

// Reads tokens the way "%s %d %d %d %d" / "%s %f %f %f %f" would, but with
// "." as the decimal point whatever the locale: a number is the longest
// numeric prefix at the cursor; when none is there the record ends and the
// token waits to be read as the next key.
class RecordScanner {
public:
    explicit RecordScanner(const std::string &text) : cursor_(text.data()), end_(text.data() + text.size()) {}

    // The next key token, cut to 99 characters; false at the end of the text.
    bool readKey(std::string &key)
    {
        skipSpace();
        if (cursor_ == end_) return false;
        const char *start = cursor_;
        while (cursor_ != end_ && !isSpace(*cursor_)) ++cursor_;
        key.assign(start, std::min(static_cast<size_t>(cursor_ - start), kMaxKeyLength));
        return true;
    }

    template <typename Number>
    bool readNumber(Number &value)
    {
        skipSpace();
        const char *start = cursor_;
        if (start != end_ && *start == '+' && start + 1 != end_ && *(start + 1) != '-') ++start;
        Number parsed{};
        const std::from_chars_result result = std::from_chars(start, end_, parsed);
        if (result.ec != std::errc()) return false;
        value = parsed;
        cursor_ = result.ptr;
        return true;
    }

private:
    static bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void skipSpace()
    {
        while (cursor_ != end_ && isSpace(*cursor_)) ++cursor_;
    }

    const char *cursor_;
    const char *end_;
};

}  // namespace

LayoutTable::LayoutTable(const std::vector<std::string> &keys)
{
    entries_.reserve(keys.size());
    for (const std::string &key : keys) entries_.push_back(LayoutEntry{key, {0.0f, 0.0f, 0.0f, 0.0f}, std::nullopt, false});
}

const LayoutEntry *LayoutTable::find(const std::string &key) const
{
    for (const LayoutEntry &entry : entries_)
        if (entry.key == key) return &entry;
    return nullptr;
}

void LayoutTable::readText(const std::string &text, RecordKind kind, const PixelRect &panel, LayoutEcho echo)
{
    RecordScanner scanner(text);
    std::string key;
    // Numbers a record does not supply keep the previous record's values.
    int pixels[4] = {0, 0, 0, 0};
    float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    while (scanner.readKey(key)) {
        for (int i = 0; i < 4; ++i) {
            const bool read = kind == RecordKind::Absolute ? scanner.readNumber(pixels[i]) : scanner.readNumber(numbers[i]);
            if (!read) break;
        }
        const bool echoRecord = echo == LayoutEcho::RecordsAndFractions || echo == LayoutEcho::RecordsAndPixels;
        if (echoRecord)
            std::printf("%s %f %f %f %f\n", key.c_str(), numbers[0], numbers[1], numbers[2], numbers[3]);
        for (LayoutEntry &entry : entries_) {
            if (entry.key != key) continue;
            entry.found = true;
            switch (kind) {
            case RecordKind::Absolute:
                entry.rect = PixelRect{pixels[0], pixels[1], pixels[2], pixels[3]};
                break;
            case RecordKind::Fractional:
                std::copy(numbers, numbers + 4, entry.numbers);
                entry.rect = fractionToPixels(panel, numbers);
                break;
            case RecordKind::Colour:
                std::copy(numbers, numbers + 4, entry.numbers);
                break;
            }
            if (echo == LayoutEcho::RecordsAndFractions)
                std::printf("%s %f %f %f %f\n", key.c_str(), entry.numbers[0], entry.numbers[1], entry.numbers[2],
                            entry.numbers[3]);
            if ((echo == LayoutEcho::MatchedPixels || echo == LayoutEcho::RecordsAndPixels) && entry.rect)
                std::printf("%s %d %d %d %d\n", key.c_str(), entry.rect->x, entry.rect->y, entry.rect->width,
                            entry.rect->height);
        }
    }
}

void LayoutTable::readFile(const std::string &path, RecordKind kind, const PixelRect &panel, LayoutEcho echo)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    readText(text, kind, panel, echo);
}

}  // namespace morux
