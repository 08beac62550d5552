#include "hap_frame.h"

#include <snappy-c.h>

#include <cstring>

namespace morux {

namespace {

constexpr uint32_t fourCc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

uint32_t littleEndian32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// One section: its type and its data, which lies inside the bytes it came from.
struct Section {
    uint8_t type = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t total = 0;  // header and data
};

// The header is four bytes (a 24-bit size and the type) or, when those 24
// bits are zero, eight (a 32-bit size follows).
bool readSection(const uint8_t *data, size_t size, Section &section)
{
    if (size < 4) return false;
    size_t header = 4;
    size_t length = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 | static_cast<size_t>(data[2]) << 16;
    if (length == 0) {
        if (size < 8) return false;
        length = littleEndian32(data + 4);
        header = 8;
    }
    if (length > size - header) return false;
    section.type = data[3];
    section.data = data + header;
    section.size = length;
    section.total = header + length;
    return true;
}

// The second-stage compressors, in the top-level type's high four bits and
// in a chunk's table entry.
enum Compressor : uint8_t { kStoredTop = 0xA, kSnappyTop = 0xB, kChunkedTop = 0xC };
enum ChunkCompressor : uint8_t { kStoredChunk = 0x0A, kSnappyChunk = 0x0B };

// Undoes one run of second-stage compression into exactly outBytes.
bool expand(bool snappy, const uint8_t *data, size_t size, uint8_t *out, size_t outBytes)
{
    if (!snappy) {
        if (size != outBytes) return false;
        std::memcpy(out, data, size);
        return true;
    }
    size_t length = 0;
    if (snappy_uncompressed_length(reinterpret_cast<const char *>(data), size, &length) != SNAPPY_OK ||
        length != outBytes)
        return false;
    return snappy_uncompress(reinterpret_cast<const char *>(data), size, reinterpret_cast<char *>(out), &length) ==
               SNAPPY_OK &&
           length == outBytes;
}

// A frame whose data is split into chunks, each compressed on its own: the
// decode instructions (a container of a compressor table, a size table and
// an optional offset table) and then the chunks, whose outputs follow each
// other.
bool expandChunks(const uint8_t *data, size_t size, uint8_t *out, size_t outBytes)
{
    Section container;
    if (!readSection(data, size, container) || container.type != 0x01) return false;
    const uint8_t *compressors = nullptr, *sizes = nullptr, *offsets = nullptr;
    size_t chunks = 0, sizeEntries = 0, offsetEntries = 0;
    for (size_t at = 0; at < container.size;) {
        Section entry;
        if (!readSection(container.data + at, container.size - at, entry)) return false;
        if (entry.type == 0x02) {
            compressors = entry.data;
            chunks = entry.size;
        } else if (entry.type == 0x03) {
            sizes = entry.data;
            sizeEntries = entry.size / 4;
        } else if (entry.type == 0x04) {
            offsets = entry.data;
            offsetEntries = entry.size / 4;
        }
        at += entry.total;
    }
    if (!compressors || !sizes || chunks == 0 || sizeEntries != chunks || (offsets && offsetEntries != chunks))
        return false;
    const uint8_t *frameData = data + container.total;
    const size_t frameSize = size - container.total;
    size_t next = 0, written = 0;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t chunkSize = littleEndian32(sizes + 4 * i);
        const size_t offset = offsets ? littleEndian32(offsets + 4 * i) : next;
        next = offset + chunkSize;
        if (offset > frameSize || chunkSize > frameSize - offset) return false;
        const uint8_t *chunk = frameData + offset;
        const bool snappy = compressors[i] == kSnappyChunk;
        if (!snappy && compressors[i] != kStoredChunk) return false;
        size_t length = chunkSize;
        if (snappy && snappy_uncompressed_length(reinterpret_cast<const char *>(chunk), chunkSize, &length) != SNAPPY_OK)
            return false;
        if (length > outBytes - written || !expand(snappy, chunk, chunkSize, out + written, length)) return false;
        written += length;
    }
    return written == outBytes;
}

}  // namespace

HapBlocks hapBlocksOfTag(uint32_t codecTag)
{
    if (codecTag == fourCc('H', 'a', 'p', '1')) return HapBlocks::kDxt1;
    if (codecTag == fourCc('H', 'a', 'p', '5')) return HapBlocks::kDxt5;
    if (codecTag == fourCc('H', 'a', 'p', 'Y')) return HapBlocks::kDxt5YCoCg;
    return HapBlocks::kNone;
}

bool unpackHapFrame(const uint8_t *data, size_t size, HapBlocks expected, uint8_t *out, size_t outBytes)
{
    Section top;
    if (expected == HapBlocks::kNone || !readSection(data, size, top)) return false;
    // The low four bits name the texture format: 0xB DXT1, 0xE DXT5 RGBA,
    // 0xF DXT5 scaled YCoCg.
    const uint8_t format = top.type & 0x0F;
    const uint8_t wanted = expected == HapBlocks::kDxt1 ? 0x0B : expected == HapBlocks::kDxt5 ? 0x0E : 0x0F;
    if (format != wanted) return false;
    switch (top.type >> 4) {
    case kStoredTop: return expand(false, top.data, top.size, out, outBytes);
    case kSnappyTop: return expand(true, top.data, top.size, out, outBytes);
    case kChunkedTop: return expandChunks(top.data, top.size, out, outBytes);
    default: return false;
    }
}

BlockMirror::BlockMirror(HapBlocks blocks, int pictureWide, int pictureHigh, int textureWide, int textureHigh)
    : blocks_(blocks), blockBytes_(blockBytesOf(blocks)), pictureWide_(pictureWide), pictureHigh_(pictureHigh),
      textureWide_(textureWide), textureHigh_(textureHigh), colourRowReversed_(256), alphaRowReversed_(4096)
{
    for (unsigned row = 0; row < 256; ++row)
        colourRowReversed_[row] =
            static_cast<uint8_t>((row & 0x03) << 6 | (row & 0x0C) << 2 | (row & 0x30) >> 2 | (row & 0xC0) >> 6);
    for (unsigned row = 0; row < 4096; ++row)
        alphaRowReversed_[row] = static_cast<uint16_t>((row & 0x007) << 9 | (row & 0x038) << 3 | (row & 0x1C0) >> 3 |
                                                       (row & 0xE00) >> 9);
}

// A colour block: two 16-bit colours, then one byte of four 2-bit indices a
// row, the first pixel in the low bits. A DXT5 block has an alpha block
// first: two 8-bit alphas, then 48 bits of 3-bit indices, 12 bits a row.
void BlockMirror::copyTurned(const uint8_t *from, uint8_t *to, bool horizontal, bool vertical) const
{
    if (blocks_ != HapBlocks::kDxt1) {
        to[0] = from[0];
        to[1] = from[1];
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(from[2 + i]) << (8 * i);
        uint64_t turned = 0;
        for (int row = 0; row < 4; ++row) {
            unsigned indices = static_cast<unsigned>(bits >> (12 * row)) & 0xFFF;
            if (horizontal) indices = alphaRowReversed_[indices];
            turned |= static_cast<uint64_t>(indices) << (12 * (vertical ? 3 - row : row));
        }
        for (int i = 0; i < 6; ++i) to[2 + i] = static_cast<uint8_t>(turned >> (8 * i));
        from += 8;
        to += 8;
    }
    std::memcpy(to, from, 4);
    for (int row = 0; row < 4; ++row) {
        const uint8_t indices = from[4 + row];
        to[4 + (vertical ? 3 - row : row)] = horizontal ? colourRowReversed_[indices] : indices;
    }
}

void BlockMirror::place(const uint8_t *picture, uint8_t *texture) const
{
    const size_t pictureRow = static_cast<size_t>(pictureWide_) * blockBytes_;
    const size_t textureRow = static_cast<size_t>(textureWide_) * blockBytes_;
    for (int y = 0; y < textureHigh_; ++y) {
        const bool vertical = y >= pictureHigh_;
        const int sourceRow = vertical ? 2 * pictureHigh_ - 1 - y : y;
        const uint8_t *from = picture + static_cast<size_t>(sourceRow) * pictureRow;
        uint8_t *to = texture + static_cast<size_t>(y) * textureRow;
        if (vertical) {
            for (int x = 0; x < pictureWide_; ++x)
                copyTurned(from + x * blockBytes_, to + x * blockBytes_, false, true);
        } else {
            std::memcpy(to, from, pictureRow);
        }
        for (int x = pictureWide_; x < textureWide_; ++x)
            copyTurned(from + static_cast<size_t>(2 * pictureWide_ - 1 - x) * blockBytes_, to + x * blockBytes_, true,
                       vertical);
    }
}

}  // namespace morux
