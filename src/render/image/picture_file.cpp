#include "render/image/picture_file.h"

#include "render/image/png_writer.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace qv {

namespace {

bool isPngPath(const char* path)
{
    const size_t length = std::strlen(path);
    if (length < 4)
        return false;
    const char* end = path + length - 4;
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    return end[0] == '.' && lower(end[1]) == 'p' && lower(end[2]) == 'n' && lower(end[3]) == 'g';
}

void put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool writePngPicture(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t bpp)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(width) * height * bpp);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint32_t p = pixels[i];
        bytes.push_back(uint8_t(p >> 16));
        bytes.push_back(uint8_t(p >> 8));
        bytes.push_back(uint8_t(p));
        if (bpp == 4)
            bytes.push_back(uint8_t(p >> 24));
    }
    return writePng(path, bytes.data(), width, height, bpp, true);
}

} // namespace

bool writePicture(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, int bits)
{
    const uint32_t bpp = bits == 32 ? 4 : 3;
    if (isPngPath(path))
        return writePngPicture(path, pixels, width, height, bpp);
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const uint32_t stride = (width * bpp + 3) & ~3u;
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    put(header, stride * height + 54, 4);
    put(header, 0, 4);
    put(header, 54, 4);
    put(header, 40, 4);
    put(header, width, 4);
    put(header, uint32_t(-int64_t(height)), 4); // negative: the top row first
    put(header, 1, 2);
    put(header, bpp * 8, 2);
    put(header, 0, 4);
    put(header, stride * height, 4);
    header.resize(54, 0);
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* line = pixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t b = 0; b < bpp; ++b)
                row[x * bpp + b] = uint8_t(line[x] >> (8 * b));
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
    return true;
}

} // namespace qv
