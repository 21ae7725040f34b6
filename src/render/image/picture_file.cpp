#include "render/image/picture_file.h"

#include "formats/png_writer.h"
#include "platform/os.h"

#include <vector>

namespace qv {

namespace {

bool isPngName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    const char* end = name.data() + name.size() - 4;
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    return end[0] == '.' && lower(end[1]) == 'p' && lower(end[2]) == 'n' && lower(end[3]) == 'g';
}

void put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

bool encodePngPicture(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, uint32_t bpp,
                      std::string& out)
{
    const std::vector<uint8_t> bytes = channelBytes(pixels, width, height, bpp);
    return encodePng(bytes.data(), width, height, bpp, true, out);
}

// BMP sizes are 32-bit words.
constexpr uint64_t bmpLimit = 0xFFFFFFFF;

bool encodeBmpPicture(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t bpp, std::string& out)
{
    const uint64_t stride = (uint64_t(width) * bpp + 3) & ~uint64_t(3);
    if (stride * height + 54 > bmpLimit || height > 0x7FFFFFFF || width > 0x7FFFFFFF)
        return false;
    out.clear();
    out.reserve(size_t(stride * height + 54));
    out += "BM";
    put(out, uint32_t(stride * height + 54), 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, width, 4);
    put(out, uint32_t(-int64_t(height)), 4); // negative: the top row first
    put(out, 1, 2);
    put(out, bpp * 8, 2);
    put(out, 0, 4);
    put(out, uint32_t(stride * height), 4);
    out.resize(54, '\0');
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* line = pixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t b = 0; b < bpp; ++b)
                out.push_back(char(uint8_t(line[x] >> (8 * b))));
        out.append(size_t(stride - uint64_t(width) * bpp), '\0');
    }
    return true;
}

} // namespace

std::vector<uint8_t> channelBytes(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                                  uint32_t channels)
{
    std::vector<uint8_t> bytes;
    if (uint64_t(width) * height > pixels.size())
        return bytes;
    bytes.reserve(size_t(width) * height * channels);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint32_t p = pixels[i];
        bytes.push_back(uint8_t(p >> 16));
        bytes.push_back(uint8_t(p >> 8));
        bytes.push_back(uint8_t(p));
        if (channels == 4)
            bytes.push_back(uint8_t(p >> 24));
    }
    return bytes;
}

bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels,
              bool compress)
{
    std::string bytes;
    std::string reason;
    if ((channels != 3 && channels != 4) || !encodePng(pixels, width, height, channels, compress, bytes))
        return false;
    return plat::writeFileAtomic(path, bytes, reason);
}

bool encodePicture(const std::string& name, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                   int bits, std::string& bytes, std::string& reason)
{
    if (uint64_t(width) * height > pixels.size()) {
        reason = "the picture has fewer pixels than its sides say";
        return false;
    }
    const uint32_t bpp = bits == 32 ? 4 : 3;
    const bool png = isPngName(name);
    if (png ? encodePngPicture(pixels, width, height, bpp, bytes)
            : encodeBmpPicture(pixels.data(), width, height, bpp, bytes))
        return true;
    reason = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is too large for a " +
             (png ? "PNG" : "BMP") + " file";
    return false;
}

bool writePicture(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                  int bits, std::string& reason)
{
    std::string bytes;
    if (!encodePicture(path, pixels, width, height, bits, bytes, reason))
        return false;
    return plat::writeFileAtomic(path, bytes, reason);
}

} // namespace qv
