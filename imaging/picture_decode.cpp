/*
 * Decodes PNG, JPEG and WebP pictures held in memory into 8-bit RGBA with rows bottom to top,
 * turned upright by their EXIF orientation. decodePictureMemory picks the decoder from the data's
 * first bytes. Each decoder refuses oversized headers through sizeRefusal before allocating,
 * decodes top row first and passes the buffer to finish. finish orients the buffer, shrinks it to
 * limits.maxSide and, when limits.textureBuffer asks, pads it into a texture-sized buffer; JPEG
 * skips finish when it can write upright rows straight into that buffer. Failures come back as a
 * DecodedPicture with error set.
 */
#include "picture_decode.h"

#include "texture_fit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>
#include <spng.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "swscale_library.h"

namespace morux {

namespace {

constexpr int kRgba = 4;

MallocPixels allocatePixels(std::size_t width, std::size_t height)
{
    // Callers pass the size through sizeRefusal first, so width x height x 4 stays within
    // maxDecodedBytes.
    return MallocPixels(static_cast<unsigned char *>(std::malloc(width * height * kRgba)));
}

// The header's size checked against the cap before anything of the picture's
// size is allocated (a small file may declare 60000 x 60000 pixels).
std::string sizeRefusal(std::size_t width, std::size_t height, const PictureLimits &limits)
{
    if (width == 0 || height == 0) return "the picture has no pixels";
    // Dividing the cap keeps the test from overflowing. Example with a 256 MB cap: 268435456 / 4 /
    // 60000 = 1118, so 60000 x 60000 is refused, while 4000 x 3000 passes since 4000 <= 22369.
    if (width > limits.maxDecodedBytes / kRgba / height) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "%zu x %zu pixels would take more than the %zu MB a picture may take decoded", width, height,
                      limits.maxDecodedBytes >> 20);
        return message;
    }
    return {};
}

// Orientation of a picture decoded upright with its rows bottom to top already.
constexpr int kAlreadyUpright = 0;

// The picture at the origin of a cleared buffer of its texture's size; the
// picture's own buffer when it already has that size. Null when memory is
// exhausted.
MallocPixels padToTexture(MallocPixels picture, int width, int height, int textureWidth, int textureHeight)
{
    // A picture that already has the texture's size is returned as it is, with no copy.
    if (width == textureWidth && height == textureHeight) return picture;
    const std::size_t textureRow = static_cast<std::size_t>(textureWidth) * kRgba;
    const std::size_t pictureRow = static_cast<std::size_t>(width) * kRgba;
    // Example 300 x 200 into 512 x 256: each 1200-byte row goes to the start of a 2048-byte row,
    // and the columns to the right and rows 200..255 stay zero from calloc.
    MallocPixels padded(static_cast<unsigned char *>(std::calloc(textureRow * static_cast<std::size_t>(textureHeight), 1)));
    if (!padded) return padded;
    for (int y = 0; y < height; ++y)
        std::memcpy(padded.get() + static_cast<std::size_t>(y) * textureRow,
                    picture.get() + static_cast<std::size_t>(y) * pictureRow, pictureRow);
    return padded;
}

// The upright picture from the decoded one, scaled to the texture limit and
// placed in its texture's buffer when asked.
DecodedPicture finish(MallocPixels top, int width, int height, int orientation, const PictureLimits &limits)
{
    DecodedPicture picture;
    // Orientations 1..8 go through orientUpright, which also puts the rows bottom first; top is
    // released right after, so both full buffers exist only during that copy.
    MallocPixels upright = orientation == kAlreadyUpright ? std::move(top)
                                                          : orientUpright(top.get(), width, height, orientation);
    top.reset();
    if (!upright) {
        picture.error = "out of memory";
        return picture;
    }
    // On success width and height become the scaled size; a picture already within maxSide comes
    // back as it is.
    picture.pixels = fitWithinSide(std::move(upright), width, height, limits.maxSide);
    if (!picture.pixels) {
        picture.error = "out of memory while scaling the picture down";
        return picture;
    }
    picture.width = picture.bufferWidth = width;
    picture.height = picture.bufferHeight = height;
    // width and height keep the picture's size; bufferWidth and bufferHeight become the padded
    // buffer's.
    if (limits.textureBuffer) {
        picture.bufferWidth = powerOfTwoAtLeast(width, 1);
        picture.bufferHeight = powerOfTwoAtLeast(height, 1);
        picture.pixels = padToTexture(std::move(picture.pixels), width, height, picture.bufferWidth,
                                      picture.bufferHeight);
        if (!picture.pixels) picture.error = "out of memory";
    }
    return picture;
}

// ---- PNG (libspng): every colour type and depth to 8-bit RGBA, tRNS applied.
DecodedPicture decodePng(const unsigned char *data, std::size_t size, const PictureLimits &limits)
{
    DecodedPicture picture;
    // spng_ctx_free runs on every return path through the unique_ptr.
    std::unique_ptr<spng_ctx, void (*)(spng_ctx *)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) {
        picture.error = "out of memory";
        return picture;
    }
    // Chunks other than the picture's stay small: a hostile file declaring
    // huge text or profile chunks is refused instead of held.
    spng_set_chunk_limits(ctx.get(), std::size_t{1} << 24, std::size_t{1} << 26);
    spng_set_png_buffer(ctx.get(), data, size);
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) {
        picture.error = std::string("not a readable PNG picture: ") + spng_strerror(rc);
        return picture;
    }
    if (std::string refusal = sizeRefusal(ihdr.width, ihdr.height, limits); !refusal.empty()) {
        picture.error = refusal;
        return picture;
    }
    // bytes is what libspng will write as RGBA8, the same width x height x 4 that allocatePixels
    // reserves.
    std::size_t bytes = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes)) {
        picture.error = std::string("PNG: ") + spng_strerror(rc);
        return picture;
    }
    MallocPixels top = allocatePixels(ihdr.width, ihdr.height);
    if (!top) {
        picture.error = "out of memory";
        return picture;
    }
    if (int rc = spng_decode_image(ctx.get(), top.get(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        picture.error = std::string("damaged PNG picture: ") + spng_strerror(rc);
        return picture;
    }
    // Without an eXIf chunk, orientation stays 1, meaning top row first, so finish still flips the
    // rows.
    int orientation = 1;
    spng_exif exif{};
    if (spng_get_exif(ctx.get(), &exif) == 0 && exif.data)
        orientation = exifOrientation(reinterpret_cast<const unsigned char *>(exif.data), exif.length);
    return finish(std::move(top), static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), orientation, limits);
}

// ---- JPEG (libjpeg-turbo): errors leave by longjmp, so the decoding below
// keeps nothing with a destructor between setjmp and the end.
struct JpegError {
    // manager comes first, so libjpeg's err pointer, which points at it, can be cast back to the
    // whole JpegError in the handlers.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Holds the fatal error's text, or the text of the first damage warning.
    char message[JMSG_LENGTH_MAX];
    bool damaged;  // a warning that means missing or corrupt data
};

void jpegFail(j_common_ptr info)
{
    auto *error = reinterpret_cast<JpegError *>(info->err);
    // Formats libjpeg's message, then jumps back to the setjmp in decodeJpegInto, which never
    // returns into libjpeg.
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings of missing or corrupt data: libjpeg would fill grey blocks and go on.
void jpegWarn(j_common_ptr info, int level)
{
    auto *error = reinterpret_cast<JpegError *>(info->err);
    // Non-negative levels are trace messages; only warnings, level -1, are examined.
    if (level >= 0) return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HUFF_BAD_CODE:
        // Only the first damage message is kept, so the error names the earliest problem.
        if (!error->damaged) info->err->format_message(info, error->message);
        error->damaged = true;
        break;
    default:
        break;
    }
}

// CMYK as JPEG stores it, inverted when an Adobe marker says so (as Adobe's
// and ImageMagick's files are).
void cmykToRgba(unsigned char *row, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        unsigned char *p = row + kRgba * x;
        // Example: stored C 0, M 255, Y 255, K 0 (not inverted) becomes 255, 0, 0, 255, giving red
        // (255 x 255 + 127) / 255 = 255, green 0, blue 0.
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // The + 127 rounds to nearest instead of down.
        p[0] = static_cast<unsigned char>((c * k + 127) / 255);
        p[1] = static_cast<unsigned char>((m * k + 127) / 255);
        p[2] = static_cast<unsigned char>((y * k + 127) / 255);
        p[3] = 255;
    }
}

// Holds no member with a destructor, so it can be filled across setjmp and longjmp; decodeJpeg
// takes ownership of pixels afterward.
struct JpegOutcome {
    // malloc'd; rows bottom to top when orientation is kAlreadyUpright, then
    // in the texture's buffer when bufferWidth is not 0
    unsigned char *pixels = nullptr;
    int width = 0, height = 0, orientation = 1;
    int bufferWidth = 0, bufferHeight = 0;
    // Sized for libjpeg's message plus the prefixes written below.
    char error[JMSG_LENGTH_MAX + 200] = {};
};

void decodeJpegInto(const unsigned char *data, std::size_t size, const PictureLimits &limits, JpegOutcome &out)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegWarn;
    // volatile keeps the pointer's last stored value readable after a longjmp, so the handler
    // frees a buffer allocated before the failure.
    unsigned char *volatile pixels = nullptr;
    // Any libjpeg error from here on lands here, with the message set by jpegFail.
    if (setjmp(error.jump)) {
        std::free(pixels);
        jpeg_destroy_decompress(&info);
        std::snprintf(out.error, sizeof out.error, "not a readable JPEG picture: %s", error.message);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // Keeps APP1 markers whole, up to 65535 bytes, so the EXIF data can be read after the header.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    {
        // Gone before libjpeg is called again: a longjmp would skip its destructor.
        const std::string refusal = sizeRefusal(info.image_width, info.image_height, limits);
        if (!refusal.empty()) {
            std::snprintf(out.error, sizeof out.error, "%s", refusal.c_str());
            jpeg_destroy_decompress(&info);
            return;
        }
    }
    // Only an APP1 marker whose data starts with the six-byte Exif head is used; other APP1
    // markers are skipped.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            out.orientation = exifOrientation(marker->data, marker->data_length);
            break;
        }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // YCCK is asked for as CMYK and converted per row below; everything else is asked for as RGBA
    // directly, so both paths fill four bytes a pixel.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t width = info.output_width, height = info.output_height;
    // Upright pictures (most) are written bottom row first straight away,
    // which saves turning them in another pass; when they need no scaling and
    // a texture's buffer is wanted, straight into that, saving a copy.
    const bool upright = out.orientation == 1;
    const bool intoTexture = upright && limits.textureBuffer && width <= static_cast<std::size_t>(limits.maxSide) &&
                             height <= static_cast<std::size_t>(limits.maxSide);
    const std::size_t bufferWidth = intoTexture ? static_cast<std::size_t>(powerOfTwoAtLeast(static_cast<int>(width), 1)) : width;
    const std::size_t bufferHeight =
        intoTexture ? static_cast<std::size_t>(powerOfTwoAtLeast(static_cast<int>(height), 1)) : height;
    // The texture buffer comes from calloc so its padding around the picture is zero.
    pixels = static_cast<unsigned char *>(intoTexture ? std::calloc(bufferWidth * bufferHeight, kRgba)
                                                      : std::malloc(width * height * kRgba));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        std::snprintf(out.error, sizeof out.error, "out of memory");
        return;
    }
    while (info.output_scanline < info.output_height) {
        // Upright rows go bottom first: with height 3, scanline 0 lands in row 2 and scanline 2 in
        // row 0. Rows are bufferWidth pixels apart, so they line up with the texture's rows.
        const std::size_t line = upright ? height - 1 - info.output_scanline : info.output_scanline;
        JSAMPROW row = pixels + line * bufferWidth * kRgba;
        // When libjpeg returns no line, the loop stops and the check below reports an early end.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        if (cmyk) cmykToRgba(row, static_cast<int>(width), info.saw_Adobe_marker);
    }
    // Damage warnings mean blocks libjpeg filled in itself, so a picture with any is refused
    // instead of shown.
    if (info.output_scanline < info.output_height || error.damaged) {
        std::snprintf(out.error, sizeof out.error, "damaged JPEG picture: %s",
                      error.damaged ? error.message : "it ends early");
        std::free(pixels);
        jpeg_destroy_decompress(&info);
        return;
    }
    // Finishing reads the rest of the data and may raise more warnings, hence the second check.
    jpeg_finish_decompress(&info);
    if (error.damaged) {
        std::snprintf(out.error, sizeof out.error, "damaged JPEG picture: %s", error.message);
        std::free(pixels);
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_destroy_decompress(&info);
    out.pixels = pixels;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // The rows are already bottom first, so finish must not flip them again.
    if (upright) out.orientation = kAlreadyUpright;
    if (intoTexture) {
        out.bufferWidth = static_cast<int>(bufferWidth);
        out.bufferHeight = static_cast<int>(bufferHeight);
    }
}

DecodedPicture decodeJpeg(const unsigned char *data, std::size_t size, const PictureLimits &limits)
{
    JpegOutcome out;
    decodeJpegInto(data, size, limits, out);
    if (!out.pixels) {
        DecodedPicture picture;
        picture.error = out.error;
        return picture;
    }
    // A set bufferWidth means the rows are upright, within maxSide and already padded, so finish
    // has nothing left to do.
    if (out.bufferWidth > 0) {
        DecodedPicture picture;
        picture.width = out.width;
        picture.height = out.height;
        picture.bufferWidth = out.bufferWidth;
        picture.bufferHeight = out.bufferHeight;
        picture.pixels.reset(out.pixels);
        return picture;
    }
    return finish(MallocPixels(out.pixels), out.width, out.height, out.orientation, limits);
}

// ---- WebP (libwebp): still pictures; the EXIF chunk through the demuxer.
DecodedPicture decodeWebp(const unsigned char *data, std::size_t size, const PictureLimits &limits)
{
    DecodedPicture picture;
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
        picture.error = "not a readable WebP picture";
        return picture;
    }
    if (features.has_animation) {
        picture.error = "an animated WebP picture (only still WebP pictures are read)";
        return picture;
    }
    if (std::string refusal = sizeRefusal(static_cast<std::size_t>(features.width),
                                          static_cast<std::size_t>(features.height), limits);
        !refusal.empty()) {
        picture.error = refusal;
        return picture;
    }
    int orientation = 1;
    const WebPData whole{data, size};
    // The demuxer is used only for the EXIF chunk; without one, or when demuxing fails,
    // orientation stays 1.
    if (WebPDemuxer *demux = WebPDemux(&whole)) {
        WebPChunkIterator chunk{};
        if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
            orientation = exifOrientation(chunk.chunk.bytes, chunk.chunk.size);
            WebPDemuxReleaseChunkIterator(&chunk);
        }
        WebPDemuxDelete(demux);
    }
    const int width = features.width, height = features.height;
    MallocPixels top = allocatePixels(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    if (!top) {
        picture.error = "out of memory";
        return picture;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * kRgba;
    // stride is one row's length in bytes; the decoder writes the top row first, and a null result
    // means failure.
    if (!WebPDecodeRGBAInto(data, size, top.get(), stride * static_cast<std::size_t>(height), static_cast<int>(stride))) {
        picture.error = "damaged WebP picture";
        return picture;
    }
    return finish(std::move(top), width, height, orientation, limits);
}

}  // namespace

// Each signature is compared only when enough bytes exist: 8 for PNG, 3 for JPEG, 12 for a RIFF
// file whose form type at offset 8 is WEBP, and 2 for SGI.
PictureFormat detectPictureFormat(const unsigned char *data, std::size_t size)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return PictureFormat::Png;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return PictureFormat::Jpeg;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return PictureFormat::Webp;
    if (size >= 2 && data[0] == 0x01 && data[1] == 0xda) return PictureFormat::Sgi;
    return PictureFormat::Unknown;
}

const char *pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Webp: return "WebP";
    case PictureFormat::Sgi: return "SGI";
    case PictureFormat::Unknown: break;
    }
    return "unknown";
}

int exifOrientation(const unsigned char *data, std::size_t size)
{
    // Null, empty or over 16 MB data gives 1, the normal orientation.
    if (!data || size == 0 || size > (std::size_t{1} << 24)) return 1;
    // libexif wants the "Exif\0\0" head in front of the TIFF block.
    static const unsigned char head[6] = {'E', 'x', 'i', 'f', 0, 0};
    MallocPixels copy;
    // PNG and WebP chunks hold the TIFF block alone, so a copy gets the head prepended; JPEG's
    // APP1 data already starts with it.
    if (size < 6 || std::memcmp(data, head, 6) != 0) {
        copy.reset(static_cast<unsigned char *>(std::malloc(size + 6)));
        if (!copy) return 1;
        std::memcpy(copy.get(), head, 6);
        std::memcpy(copy.get() + 6, data, size);
        data = copy.get();
        size += 6;
    }
    ExifData *exif = exif_data_new();
    if (!exif) return 1;
    // Only the tags are wanted: no maker notes, no repairs.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(exif, EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(exif, data, static_cast<unsigned int>(size));
    int orientation = 1;
    if (ExifEntry *entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
        // Only a SHORT of at least two bytes is read, and values outside 1..8 keep 1.
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2) {
            const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            if (value >= 1 && value <= 8) orientation = value;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

MallocPixels orientUpright(const unsigned char *top, int &width, int &height, int orientation)
{
    // Values outside 1..8 are treated as 1.
    if (orientation < 1 || orientation > 8) orientation = 1;
    // Orientations 5 to 8 turn the picture a quarter turn, so the sides swap: a stored 4 x 3
    // picture comes out 3 x 4.
    const bool swap = orientation >= 5;
    const int outWidth = swap ? height : width, outHeight = swap ? width : height;
    MallocPixels out = allocatePixels(static_cast<std::size_t>(outWidth), static_cast<std::size_t>(outHeight));
    if (!out) return out;
    const auto *source = reinterpret_cast<const uint32_t *>(top);
    auto *target = reinterpret_cast<uint32_t *>(out.get());
    const std::size_t w = static_cast<std::size_t>(width), ow = static_cast<std::size_t>(outWidth);
    for (int oy = 0; oy < outHeight; ++oy) {
        // Output row oy counts from the bottom; the upright picture's row
        // from the top is r.
        const int r = outHeight - 1 - oy;
        uint32_t *row = target + static_cast<std::size_t>(oy) * ow;
        // Orientation 1 only reverses the row order, one memcpy per row.
        if (orientation == 1) {
            std::memcpy(row, source + static_cast<std::size_t>(r) * w, w * kRgba);
            continue;
        }
        for (int c = 0; c < outWidth; ++c) {
            // (x, y): the stored pixel shown at upright column c, row r.
            int x = c, y = r;
            switch (orientation) {
            case 2: x = width - 1 - c; break;
            case 3: x = width - 1 - c; y = height - 1 - r; break;
            case 4: y = height - 1 - r; break;
            case 5: x = r; y = c; break;
            // Example with stored height 3: upright column 0, row 0 reads stored x 0, y 2, the
            // stored picture's bottom-left pixel.
            case 6: x = r; y = height - 1 - c; break;
            case 7: x = width - 1 - r; y = height - 1 - c; break;
            case 8: x = width - 1 - r; y = c; break;
            default: break;
            }
            row[c] = source[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
        }
    }
    // width and height are written back only when the buffer was allocated.
    width = outWidth;
    height = outHeight;
    return out;
}

MallocPixels fitWithinSide(MallocPixels pixels, int &width, int &height, int maxSide)
{
    // A maxSide below 1 means no limit.
    if (maxSide < 1 || (width <= maxSide && height <= maxSide)) return pixels;
    // Example 4000 x 3000 with maxSide 2048: scale = min(0.512, 0.683) = 0.512, giving 2048 x
    // 1536; the clamps keep each side within 1..maxSide after rounding.
    const double scale = std::min(static_cast<double>(maxSide) / width, static_cast<double>(maxSide) / height);
    const int outWidth = std::clamp(static_cast<int>(width * scale + 0.5), 1, maxSide);
    const int outHeight = std::clamp(static_cast<int>(height * scale + 0.5), 1, maxSide);
    const SwscaleLibrary *swscale = swscaleLibrary();
    // Without the swscale library or a context, null is returned, and the input buffer is freed
    // along with pixels.
    if (!swscale) return nullptr;
    SwsContext *scaler = swscale->getContext(width, height, AV_PIX_FMT_RGBA, outWidth, outHeight, AV_PIX_FMT_RGBA,
                                             SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    MallocPixels out = allocatePixels(static_cast<std::size_t>(outWidth), static_cast<std::size_t>(outHeight));
    if (out) {
        const uint8_t *sourcePlanes[1] = {pixels.get()};
        const int sourceStrides[1] = {width * kRgba};
        uint8_t *targetPlanes[1] = {out.get()};
        const int targetStrides[1] = {outWidth * kRgba};
        // Any result other than the full output height drops the scaled buffer, and width and
        // height stay unchanged.
        if (swscale->scale(scaler, sourcePlanes, sourceStrides, 0, height, targetPlanes, targetStrides) != outHeight)
            out.reset();
    }
    swscale->freeContext(scaler);
    if (out) {
        width = outWidth;
        height = outHeight;
    }
    return out;
}

DecodedPicture decodePictureMemory(const unsigned char *data, std::size_t size, const PictureLimits &limits)
{
    switch (detectPictureFormat(data, size)) {
    case PictureFormat::Png: return decodePng(data, size, limits);
    case PictureFormat::Jpeg: return decodeJpeg(data, size, limits);
    case PictureFormat::Webp: return decodeWebp(data, size, limits);
    // SGI is recognized but not decoded here, so it gets the same refusal as unknown data.
    case PictureFormat::Sgi:
    case PictureFormat::Unknown: break;
    }
    DecodedPicture picture;
    picture.error = "not a PNG, JPEG or WebP picture";
    return picture;
}

}  // namespace morux
