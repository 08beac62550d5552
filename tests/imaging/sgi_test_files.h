// Hand-made SGI RGB files and a scratch folder for the imaging tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace morux_test {

using Bytes = std::vector<unsigned char>;

inline void appendBigEndian16(Bytes &b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

inline void appendBigEndian32(Bytes &b, std::uint32_t v)
{
    appendBigEndian16(b, v >> 16);
    appendBigEndian16(b, v & 0xFFFFu);
}

// The 512-byte header: magic, storage byte, bytes per channel, dimension,
// xsize, ysize, zsize, the rest zero.
inline Bytes sgiHeader(unsigned storage, unsigned xsize, unsigned ysize, unsigned zsize,
                       unsigned bytesPerChannel = 1, unsigned magic = 474)
{
    Bytes b;
    appendBigEndian16(b, magic);
    b.push_back(static_cast<unsigned char>(storage));
    b.push_back(static_cast<unsigned char>(bytesPerChannel));
    appendBigEndian16(b, 3);
    appendBigEndian16(b, xsize);
    appendBigEndian16(b, ysize);
    appendBigEndian16(b, zsize);
    b.resize(512, 0);
    return b;
}

inline Bytes concat(Bytes a, std::initializer_list<unsigned char> tail)
{
    a.insert(a.end(), tail);
    return a;
}

// A run-length file of one channel and the given stored rows (bottom first),
// each listed in the tables with its own length unless lengths are given.
inline Bytes runLengthFile(unsigned xsize, const std::vector<Bytes> &rows, const std::vector<std::uint32_t> &lengths = {})
{
    const auto ysize = static_cast<unsigned>(rows.size());
    Bytes b = sgiHeader(1, xsize, ysize, 1);
    std::uint32_t start = 512 + 8 * ysize;
    for (const Bytes &row : rows) {
        appendBigEndian32(b, start);
        start += static_cast<std::uint32_t>(row.size());
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        appendBigEndian32(b, lengths.empty() ? static_cast<std::uint32_t>(rows[i].size()) : lengths[i]);
    for (const Bytes &row : rows)
        b.insert(b.end(), row.begin(), row.end());
    return b;
}

// A test name from a case's description ("what"): blanks and punctuation
// become "_".
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case> &param)
{
    std::string name = param.param.what;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// A folder under /tmp, removed with its files at the end of the test.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/morux_imaging_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string file(const std::string &name) const { return path_ + "/" + name; }

    std::string write(const std::string &name, const Bytes &bytes) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }

    std::string writeText(const std::string &name, const std::string &text) const
    {
        std::ofstream(file(name)) << text;
        return file(name);
    }

private:
    std::string path_;
};

}  // namespace morux_test
