#include "render/image/bmp_writer.h"

#include <cstdio>
#include <memory>

namespace qv {

namespace {

void put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

bool writeBmp(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
              std::string& reason)
{
    if (static_cast<uint64_t>(width) * height > pixels.size()) {
        reason = "the picture has fewer pixels than its sides say";
        return false;
    }
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * height;
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height); // positive: rows from the bottom
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (uint32_t row = height; row-- > 0;) {
        const uint32_t* line = pixels.data() + static_cast<size_t>(row) * width;
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(static_cast<char>(line[x] & 0xFF));
            out.push_back(static_cast<char>((line[x] >> 8) & 0xFF));
            out.push_back(static_cast<char>((line[x] >> 16) & 0xFF));
        }
        out.append(rowBytes - width * 3, '\0');
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
        reason = "the picture file " + path + " could not be written";
        return false;
    }
    return true;
}

} // namespace qv
