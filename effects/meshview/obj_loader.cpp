#include "obj_loader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

constexpr int32_t kNoIndex = -1;
constexpr int32_t kBadIndex = -2;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsWith(const char *line, const char *end, std::string_view prefix)
{
    return static_cast<size_t>(end - line) >= prefix.size() && std::memcmp(line, prefix.data(), prefix.size()) == 0;
}

// One "%f" conversion with "." as the decimal point whatever the locale:
// leading white space, an optional sign, the number. Answers the position
// after the number, or null when there is none.
const char *readFloat(const char *p, const char *end, float &value)
{
    while (p < end && isBlank(*p)) ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return nullptr;
    }
    float parsed = 0.0f;
    std::from_chars_result result = std::from_chars(p, end, parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond float's range: overflow becomes infinity, underflow zero.
        double wide = 0.0;
        result = std::from_chars(p, end, wide);
        parsed = static_cast<float>(wide);
    }
    if (result.ec != std::errc()) return nullptr;
    value = parsed;
    return result.ptr;
}

// Up to three numbers; a missing one reads as 0.
void appendTriple(std::vector<float> &list, const char *p, const char *end)
{
    float triple[3] = {0.0f, 0.0f, 0.0f};
    for (float &value : triple) {
        p = readFloat(p, end, value);
        if (!p) break;
    }
    list.insert(list.end(), triple, triple + 3);
}

// One field of a face corner, from p up to the next "/" or the token's end:
// a 1-based entry number becomes its 0-based index, and a negative one counts
// back from the last entry read so far (-1 is the newest), as the OBJ format
// defines; an empty optional field is kNoIndex; anything that names no entry
// of the `entries` is kBadIndex.
int32_t readIndexField(const char *&p, const char *end, size_t entries, bool optional)
{
    if (p == end || *p == '/') return optional ? kNoIndex : kBadIndex;
    const bool relative = *p == '-';
    if (relative) ++p;
    size_t number = 0;
    bool hasDigits = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        hasDigits = true;
        if (number <= entries) number = number * 10 + static_cast<size_t>(*p - '0');
    }
    while (p < end && *p != '/') ++p;
    if (!hasDigits || number == 0 || number > entries) return kBadIndex;
    return static_cast<int32_t>(relative ? entries - number : number - 1);
}

std::vector<char> readWholeFile(std::FILE *file)
{
    std::vector<char> text;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) text.reserve(static_cast<size_t>(size));
        std::rewind(file);
    }
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.insert(text.end(), chunk, chunk + got);
    return text;
}

}  // namespace

moruObjLoader::moruObjLoader(const char *path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        std::printf(" File Open Error %s\n", path);
    } else {
        const std::vector<char> text = readWholeFile(file.get());
        file.reset();
        parse(text.data(), text.data() + text.size());
        if (skippedFaces_ > 0)
            std::printf(" Face Index Error %s: %d faces name no entry and are skipped\n", path, skippedFaces_);
    }
    normalise();
    completeUvs();
    printSummary();
    if (centred_) std::printf("Drawn about the box centre: the mesh lies off its origin or beyond reach\n");
}

void moruObjLoader::parse(const char *text, const char *end)
{
    while (text < end) {
        const char *newline = static_cast<const char *>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
        const char *lineEnd = newline ? newline : end;
        const char *next = newline ? newline + 1 : end;

        const char *line = text;
        text = next;
        if (startsWith(line, lineEnd, "mtllib") || startsWith(line, lineEnd, "usemtl")) continue;
        if (startsWith(line, lineEnd, "vn")) {
            appendTriple(normalList_, line + std::min<std::ptrdiff_t>(3, lineEnd - line), lineEnd);
        } else if (startsWith(line, lineEnd, "vt")) {
            appendTriple(uvList_, line + std::min<std::ptrdiff_t>(3, lineEnd - line), lineEnd);
        } else if (startsWith(line, lineEnd, "v")) {
            appendTriple(vertexList_, line + std::min<std::ptrdiff_t>(2, lineEnd - line), lineEnd);
        } else if (startsWith(line, lineEnd, "f")) {
            parseFace(line + 1, lineEnd);
        }
    }
    faceCorners_.clear();
    faceCorners_.shrink_to_fit();
    vertexList_.shrink_to_fit();
    normalList_.shrink_to_fit();
    uvList_.shrink_to_fit();
    cornerList_.shrink_to_fit();
}

// Whitespace-separated corners "p", "p/t", "p//n" or "p/t/n", triangulated as
// a fan around the first corner.
void moruObjLoader::parseFace(const char *p, const char *end)
{
    std::vector<FaceCorner> &corners = faceCorners_;
    corners.clear();
    bool named = true;
    while (true) {
        while (p < end && isBlank(*p)) ++p;
        if (p == end) break;
        const char *tokenEnd = p;
        while (tokenEnd < end && !isBlank(*tokenEnd)) ++tokenEnd;

        FaceCorner &corner = corners.emplace_back();
        corner.position = readIndexField(p, tokenEnd, vertexList_.size() / 3, false);
        corner.uv = kNoIndex;
        corner.normal = kNoIndex;
        if (p < tokenEnd) corner.uv = readIndexField(++p, tokenEnd, uvList_.size() / 3, true);
        if (p < tokenEnd) corner.normal = readIndexField(++p, tokenEnd, normalList_.size() / 3, true);
        named = named && corner.position != kBadIndex && corner.uv != kBadIndex && corner.normal != kBadIndex;
        p = tokenEnd;
    }
    if (!named) {
        ++skippedFaces_;
        return;
    }
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        for (const FaceCorner &c : {corners[0], corners[i], corners[i + 1]})
            cornerList_.insert(cornerList_.end(), {c.position, c.uv, c.normal});
    }
}

void moruObjLoader::normalise()
{
    for (size_t i = 0; i + 2 < vertexList_.size(); i += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = vertexList_[i + static_cast<size_t>(axis)];
            if (bboxMin_[axis] > value) bboxMin_[axis] = value;
            if (!(bboxMax_[axis] >= value)) bboxMax_[axis] = value;
        }
    }
    for (int axis = 0; axis < 3; ++axis) center_[axis] = (bboxMin_[axis] + bboxMax_[axis]) * 0.5f;
    const float halfExtents =
        (bboxMax_[0] - center_[0]) + (bboxMax_[1] - center_[1]) + (bboxMax_[2] - center_[2]);
    // A single point has no size to normalise.
    nScale_ = halfExtents == 0.0f ? 1.0f : 3.0f / halfExtents;

    // A mesh that surrounds its origin and stays within reach is drawn about
    // that origin, as its author placed it; any other would land beside or
    // around the eye, so it is drawn about the centre of its box instead.
    float drawnOrigin[3] = {0.0f, 0.0f, 0.0f};
    if (vertexList_.size() >= 3 && !fitsAboutOrigin()) {
        std::copy(center_, center_ + 3, drawnOrigin);
        centred_ = true;
    }
    drawPositions_.resize(vertexList_.size());
    for (size_t i = 0; i < vertexList_.size(); ++i)
        drawPositions_[i] = (vertexList_[i] - drawnOrigin[i % 3]) * nScale_;
}

// Scaled by nScale the box's half-extents add up to 3, so a mesh centred on
// its box reaches at most 3 along any axis: one drawn about its file origin
// fits when that origin lies in its box and it reaches no further.
bool moruObjLoader::fitsAboutOrigin() const
{
    constexpr float kReach = 3.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(bboxMin_[axis] <= 0.0f && 0.0f <= bboxMax_[axis])) return false;
        if (!(std::max(-bboxMin_[axis], bboxMax_[axis]) * nScale_ <= kReach)) return false;
    }
    return true;
}

// Corners without a texture coordinate get one from a planar projection of
// the box seen from the front (x across, y up; an axis of no extent gives
// way to z), so that the picture covers the mesh as it faces the viewer.
void moruObjLoader::completeUvs()
{
    drawUvs_ = uvList_;
    drawCorners_ = cornerList_;
    bool missing = false;
    for (size_t i = 1; i < drawCorners_.size(); i += 3) missing = missing || drawCorners_[i] < 0;
    if (!missing) return;

    const auto extent = [&](int axis) { return bboxMax_[axis] - bboxMin_[axis]; };
    const int across = extent(0) > 0.0f ? 0 : 2;
    const int up = extent(1) > 0.0f ? 1 : 2;
    const auto fraction = [&](const float *position, int axis) {
        const float size = extent(axis);
        return size > 0.0f ? (position[axis] - bboxMin_[axis]) / size : 0.0f;
    };
    const int32_t firstGenerated = static_cast<int32_t>(uvList_.size() / 3);
    for (size_t i = 0; i + 2 < vertexList_.size(); i += 3) {
        const float *position = vertexList_.data() + i;
        drawUvs_.insert(drawUvs_.end(), {fraction(position, across), fraction(position, up), 0.0f});
    }
    for (size_t i = 0; i < drawCorners_.size(); i += 3)
        if (drawCorners_[i + 1] < 0) drawCorners_[i + 1] = firstGenerated + drawCorners_[i];
}

void moruObjLoader::printSummary() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "Bounding Box\n";
    const char *axisNames[3] = {"x ", "y ", "z "};
    for (int axis = 0; axis < 3; ++axis) out << axisNames[axis] << bboxMin_[axis] << "," << bboxMax_[axis] << "\n";
    out << "Center " << center_[0] << "," << center_[1] << "," << center_[2] << "\n";
    out << "nScale = " << nScale_ << "\n";
    out << "V size  " << vertexList_.size() << "\n";
    out << "VN size  " << normalList_.size() << "\n";
    out << "VT size  " << uvList_.size() << "\n";
    out << "ID size " << cornerList_.size() << "\n";
    std::fputs(out.str().c_str(), stdout);
}
