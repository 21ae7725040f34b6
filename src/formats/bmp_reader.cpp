#include "formats/bmp_reader.h"

#include "base/bytes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qv {

namespace {

constexpr int32_t kLargestSide = 16384;

} // namespace

bool readBmp(const std::string& path, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};

    uint8_t header[54];
    if (std::fread(header, 1, 54, file) != 54 || header[0] != 'B' || header[1] != 'M')
        return false;
    const int bits = le16(header + 28);
    if ((bits != 24 && bits != 32) || le32(header + 30) != 0)
        return false;
    const int32_t w = int32_t(le32(header + 18));
    const int32_t h = int32_t(le32(header + 22));
    if (w < 1 || w > kLargestSide || h == 0 || h < -kLargestSide || h > kLargestSide)
        return false;
    const uint32_t rows = uint32_t(h < 0 ? -h : h);
    const size_t bytesPerPixel = size_t(bits / 8);
    const size_t rowBytes = (size_t(w) * bytesPerPixel + 3) & ~size_t(3);
    const uint64_t dataOffset = le32(header + 10);
    // The rows must lie in the file before a picture of their size is made.
    if (dataOffset + uint64_t(rowBytes) * rows > fileSize)
        return false;

    std::vector<uint32_t> picture(size_t(w) * rows, 0);
    std::vector<uint8_t> row(rowBytes);
    if (std::fseek(file, long(dataOffset), SEEK_SET) != 0)
        return false;
    for (uint32_t i = 0; i < rows; ++i) {
        if (std::fread(row.data(), 1, rowBytes, file) != rowBytes)
            return false;
        uint32_t* target = &picture[size_t(h < 0 ? i : rows - 1 - i) * w];
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &row[x * bytesPerPixel];
            uint8_t bgra[4] = {p[0], p[1], p[2], bits == 32 ? p[3] : uint8_t(255)};
            std::memcpy(&target[x], bgra, 4);
        }
    }
    pixels = std::move(picture);
    width = uint32_t(w);
    height = rows;
    return true;
}

} // namespace qv
