#include "sgi_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace morux {

namespace {

constexpr int kMagic = 474;
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderFieldBytes = 12;
// A run-length row is read through a buffer of xsize * 256 values; longer
// stored rows are clipped to it.
constexpr std::size_t kRowBufferFactor = 256;

unsigned readBigEndian16(const unsigned char *p) { return (unsigned{p[0]} << 8) | p[1]; }

std::uint32_t readBigEndian32(const unsigned char *p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct SgiHeader {
    unsigned magic;
    unsigned storage;          // high byte: 1 run-length, anything else verbatim
    unsigned bytesPerChannel;  // low byte: 2 for two bytes a value, anything else one
    std::size_t xsize, ysize, zsize;

    explicit SgiHeader(const unsigned char *p)
        : magic(readBigEndian16(p)),
          storage(p[2]),
          bytesPerChannel(p[3]),
          xsize(readBigEndian16(p + 6)),
          ysize(readBigEndian16(p + 8)),
          zsize(readBigEndian16(p + 10))
    {
    }

    bool runLength() const { return storage == 1; }
    // Bytes of each stored value. Of a two-byte value (big-endian) the high
    // byte is kept: the picture reads as with one byte a channel.
    std::size_t valueBytes() const { return bytesPerChannel == 2 ? 2 : 1; }
};

// Expands the runs of one stored row into out (width bytes). Every count and
// value is kBytes long (big-endian); a count's low byte holds the count, a
// value's high byte is kept. Stops at a zero count, at the end of the stored
// bytes, or when out is full: a run reaching past the width is cut there.
// Answers the number of bytes produced.
template <std::size_t kBytes>
std::size_t expandRunLengthRow(const unsigned char *in, std::size_t inSize, unsigned char *out, std::size_t width)
{
    const std::size_t values = inSize / kBytes;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < values && o < width) {
        const unsigned count = in[kBytes * i++ + kBytes - 1];
        const std::size_t n = count & 0x7Fu;
        if (n == 0)
            break;
        const std::size_t room = std::min(n, width - o);
        if (count & 0x80u) {
            const std::size_t copied = std::min(room, values - i);
            if constexpr (kBytes == 1) {
                std::memcpy(out + o, in + i, copied);
            } else {
                for (std::size_t k = 0; k < copied; ++k)
                    out[o + k] = in[kBytes * (i + k)];
            }
            o += copied;
            i += n;
        } else {
            if (i >= values)
                break;
            std::memset(out + o, in[kBytes * i++], room);
            o += room;
        }
    }
    return o;
}

// Reads channel rows of xsize bytes out of the file held in memory. Bytes the
// file does not hold read as 0.
class ChannelRowReader {
    struct Filled {
        std::size_t bytes;
        bool cutByFileEnd;  // the file ended before the row was whole
    };

public:
    ChannelRowReader(const unsigned char *data, std::size_t size, const SgiHeader &header)
        : data_(data), size_(size), header_(header),
          tableEntries_(header.ysize * std::max<std::size_t>(header.zsize, 1))
    {
    }

    // Answers false when the file ends before the row is whole.
    bool read(unsigned char *row, std::size_t y, std::size_t z) const
    {
        const Filled filled = header_.runLength() ? readRunLength(row, y, z) : readVerbatim(row, y, z);
        std::memset(row + filled.bytes, 0, header_.xsize - filled.bytes);
        return !filled.cutByFileEnd;
    }

private:
    Filled readVerbatim(unsigned char *row, std::size_t y, std::size_t z) const
    {
        const std::size_t valueBytes = header_.valueBytes();
        const std::size_t offset = kHeaderBytes + (y + z * header_.ysize) * header_.xsize * valueBytes;
        if (offset >= size_)
            return {0, true};
        // A last value cut after its high byte still has what is read of it.
        const std::size_t n = std::min(header_.xsize, (size_ - offset + valueBytes - 1) / valueBytes);
        if (valueBytes == 1) {
            std::memcpy(row, data_ + offset, n);
        } else {
            for (std::size_t x = 0; x < n; ++x)
                row[x] = data_[offset + valueBytes * x];
        }
        return {n, n < header_.xsize};
    }

    Filled readRunLength(unsigned char *row, std::size_t y, std::size_t z) const
    {
        const std::size_t entry = y + z * header_.ysize;
        std::size_t start = 0;
        std::size_t stored = 0;
        if (!tableEntry(entry, start) || !tableEntry(tableEntries_ + entry, stored) || start >= size_)
            return {0, true};
        const std::size_t length =
            std::min<std::size_t>(stored, header_.xsize * header_.valueBytes() * kRowBufferFactor);
        const bool cut = size_ - start < length;
        const std::size_t held = std::min(length, size_ - start);
        const std::size_t bytes = header_.valueBytes() == 2
                                      ? expandRunLengthRow<2>(data_ + start, held, row, header_.xsize)
                                      : expandRunLengthRow<1>(data_ + start, held, row, header_.xsize);
        return {bytes, cut && bytes < header_.xsize};
    }

    // Entry i of the start table followed by the length table into value;
    // false (value 0) where the file ends before it.
    bool tableEntry(std::size_t i, std::size_t &value) const
    {
        const std::size_t offset = kHeaderBytes + 4 * i;
        const bool held = offset + 4 <= size_;
        value = held ? readBigEndian32(data_ + offset) : 0;
        return held;
    }

    const unsigned char *data_;
    std::size_t size_;
    const SgiHeader &header_;
    std::size_t tableEntries_;
};

// The pixels of a large picture are first touched right after allocation, and
// fresh memory costs a fault per page. From 2 MB on the buffer is aligned to
// and asks for huge pages, which cuts those faults to one per 2 MB where the
// system grants them. Freed with free() either way.
unsigned char *allocatePixels(std::size_t bytes)
{
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (bytes < kHugePage) return static_cast<unsigned char *>(std::malloc(bytes));
    void *pixels = nullptr;
    if (::posix_memalign(&pixels, kHugePage, bytes) != 0) return nullptr;
    ::madvise(pixels, bytes - bytes % kHugePage, MADV_HUGEPAGE);
    return static_cast<unsigned char *>(pixels);
}

SgiDecodeResult failure(SgiDecodeResult result, SgiError error, std::string message)
{
    result.error = error;
    result.message = std::move(message);
    return result;
}

__attribute__((format(printf, 1, 2))) std::string formatted(const char *format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Writes one output row of RGBA pixels from the channel rows read for it.
void interleaveRow(unsigned char *out, const unsigned char *const rows[4], std::size_t width, std::size_t zsize)
{
    const unsigned char *r = rows[0];
    const unsigned char *g = rows[1];
    const unsigned char *b = rows[2];
    const unsigned char *a = rows[3];
    if (zsize >= 4) {
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            out[0] = r[x]; out[1] = g[x]; out[2] = b[x]; out[3] = a[x];
        }
    } else if (zsize == 3) {
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            out[0] = r[x]; out[1] = g[x]; out[2] = b[x]; out[3] = 255;
        }
    } else if (zsize == 2) {
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = r[x]; out[3] = a[x];
        }
    } else {
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = r[x]; out[3] = 255;
        }
    }
}

}  // namespace

SgiDecodeResult decodeSgiMemory(const unsigned char *data, std::size_t size)
{
    SgiDecodeResult result;
    if (size < kHeaderFieldBytes)
        return failure(std::move(result), SgiError::Malformed, "file too short for an SGI RGB header");

    const SgiHeader header(data);
    result.headerRead = true;
    result.image.width = static_cast<int>(header.xsize);
    result.image.height = static_cast<int>(header.ysize);
    result.image.components = static_cast<int>(header.zsize);

    if (header.magic != kMagic)
        return failure(std::move(result), SgiError::Malformed,
                       formatted("not an SGI RGB file (magic %u)", header.magic));
    if (header.xsize == 0 || header.ysize == 0)
        return failure(std::move(result), SgiError::Malformed, "picture has no pixels");

    const std::size_t pixelCount = header.xsize * header.ysize;
    const std::size_t outputBytes = pixelCount * 4;
    if (pixelCount > kSgiMaxPixelCount || outputBytes > std::max(kSgiSmallPictureBytes, size * kSgiMaxExpansion))
        return failure(std::move(result), SgiError::PixelsTooLarge,
                       formatted("%zux%zu picture is too large for a file of %zu bytes", header.xsize,
                                 header.ysize, size));

    MallocPixels pixels(allocatePixels(outputBytes));
    std::vector<unsigned char> channelRows;
    try {
        channelRows.resize(header.xsize * 4);
    } catch (const std::bad_alloc &) {
        pixels.reset();
    }
    if (!pixels)
        return failure(std::move(result), SgiError::PixelsTooLarge,
                       formatted("cannot allocate %zu bytes of pixels", outputBytes));

    unsigned char *rows[4];
    for (std::size_t c = 0; c < 4; ++c)
        rows[c] = channelRows.data() + c * header.xsize;
    // Which stored channel fills which of the four channel rows.
    const std::size_t channelsRead = std::clamp<std::size_t>(header.zsize, 1, 4);
    unsigned char *const targets[4] = {rows[0], channelsRead == 2 ? rows[3] : rows[1], rows[2], rows[3]};

    const ChannelRowReader reader(data, size, header);
    const std::size_t rowBytes = header.xsize * 4;
    for (std::size_t y = 0; y < header.ysize; ++y) {
        bool whole = true;
        for (std::size_t z = 0; z < channelsRead; ++z)
            whole = reader.read(targets[z], y, z) && whole;
        result.missingRows += whole ? 0 : 1;
        interleaveRow(pixels.get() + y * rowBytes, rows, header.xsize, header.zsize);
    }
    result.image.pixels = std::move(pixels);
    return result;
}

SgiDecodeResult decodeSgiFile(const std::string &path)
{
    SgiDecodeResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.systemError = errno;
        return failure(std::move(result), SgiError::CannotOpen, std::strerror(result.systemError));
    }

    // The whole file in one read where its size is known; grown for pipes.
    struct stat info {};
    std::size_t capacity = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536;
    MallocPixels file(static_cast<unsigned char *>(std::malloc(capacity)));
    std::size_t size = 0;
    int readError = 0;
    while (file) {
        if (size == capacity) {
            capacity *= 2;
            auto *grown = static_cast<unsigned char *>(std::realloc(file.get(), capacity));
            if (!grown) {
                file.reset();
                break;
            }
            file.release();
            file.reset(grown);
        }
        const ssize_t n = ::read(fd, file.get() + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);

    if (!file)
        return failure(std::move(result), SgiError::OutOfMemory, "cannot hold the file in memory");
    if (readError != 0) {
        result.systemError = readError;
        return failure(std::move(result), SgiError::CannotOpen, std::strerror(readError));
    }
    return decodeSgiMemory(file.get(), size);
}

std::string sgiMissingRowsWarning(const SgiDecodeResult &result)
{
    if (!result.ok() || result.missingRows == 0)
        return {};
    return formatted("the file ends early: %zu of %d rows are missing and read as zero", result.missingRows,
                     result.image.height);
}

}  // namespace morux
