// HAP frames read without decoding their pictures: a packet's sections are
// parsed and its second-stage compression (Snappy) undone, which leaves the
// S3TC blocks that the GL driver takes as they are. And the texture around
// such a picture: its padding filled with the picture's blocks mirrored, as
// the RGBA path mirrors pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morux {

enum class HapBlocks { kNone, kDxt1, kDxt5, kDxt5YCoCg };

// Bytes of one 4 x 4 block.
inline size_t blockBytesOf(HapBlocks blocks) { return blocks == HapBlocks::kDxt1 ? 8u : 16u; }

// The blocks of a HAP stream by its four-character code (as FFmpeg reports it,
// little-endian): "Hap1" DXT1, "Hap5" DXT5 RGBA, "HapY" (HAP Q) DXT5 of scaled
// YCoCg, which morux turns into RGBA on the GPU. kNone for the formats of more
// than one texture or none it takes (HAP Q Alpha, alpha-only, BC7): those are
// decoded to RGBA on the CPU.
HapBlocks hapBlocksOfTag(uint32_t codecTag);

// Unpacks one HAP frame of the expected blocks into out, which holds exactly
// outBytes (the picture's blocks). false, and out in an undefined state, when
// the frame is of another format, damaged, or does not fill outBytes.
bool unpackHapFrame(const uint8_t *data, size_t size, HapBlocks expected, uint8_t *out, size_t outBytes);

// Writes a picture of pictureWide x pictureHigh blocks (rows one after
// another) into a texture of textureWide x textureHigh blocks at its origin,
// and fills the rest of the texture with the picture mirrored about its right
// and far edges, each mirrored block turned over as well, so that every texel
// shows the picture texel mirroredTexels gives. The texture is at most twice
// the picture on each side (a power of two above a size that is none).
class BlockMirror {
public:
    BlockMirror(HapBlocks blocks, int pictureWide, int pictureHigh, int textureWide, int textureHigh);
    void place(const uint8_t *picture, uint8_t *texture) const;

private:
    // Copies a block turned over horizontally and/or vertically.
    void copyTurned(const uint8_t *from, uint8_t *to, bool horizontal, bool vertical) const;

    HapBlocks blocks_;
    size_t blockBytes_;
    int pictureWide_, pictureHigh_, textureWide_, textureHigh_;
    // A row of four 2-bit colour indices reversed (a byte), and of four 3-bit
    // alpha indices reversed (12 bits).
    std::vector<uint8_t> colourRowReversed_;
    std::vector<uint16_t> alphaRowReversed_;
};

}  // namespace morux
