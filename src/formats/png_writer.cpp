#include "formats/png_writer.h"

#include "base/bytes.h"
#include "formats/adler32.h"
#include "formats/crc32.h"
#include "formats/deflate.h"
#include "formats/paeth.h"

#include <cstring>

namespace qv {

namespace {

// PNG sizes and chunk lengths stop at 2^31 - 1; past that no reader takes the file.
constexpr uint64_t kPngLimit = 0x7FFFFFFF;

uint8_t predict(int type, int a, int b, int c)
{
    switch (type) {
    case 1: return uint8_t(a);
    case 2: return uint8_t(b);
    case 3: return uint8_t((a + b) >> 1);
    case 4: return paethPredictor(a, b, c);
    default: return 0;
    }
}

void storedBlocks(const std::vector<uint8_t>& rows, std::vector<uint8_t>& out)
{
    size_t at = 0;
    do {
        size_t len = std::min<size_t>(rows.size() - at, 65535);
        bool last = at + len == rows.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(len)), out.push_back(uint8_t(len >> 8));
        out.push_back(uint8_t(~len)), out.push_back(uint8_t(~len >> 8));
        out.insert(out.end(), rows.begin() + at, rows.begin() + at + len);
        at += len;
    } while (at < rows.size());
}

} // namespace

void filterPngRows(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels, bool adaptive,
                   std::vector<uint8_t>& rows)
{
    const size_t rowBytes = size_t(width) * channels;
    rows.assign((rowBytes + 1) * height, 0);
    std::vector<uint8_t> candidate(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + y * rowBytes;
        const uint8_t* above = y > 0 ? src - rowBytes : nullptr;
        uint8_t* dst = rows.data() + y * (rowBytes + 1);
        if (!adaptive) {
            std::memcpy(dst + 1, src, rowBytes);
            continue;
        }
        uint64_t bestScore = UINT64_MAX;
        for (int type = 0; type <= 4; ++type) {
            uint64_t score = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                int a = i >= channels ? src[i - channels] : 0;
                int b = above ? above[i] : 0;
                int c = (above && i >= channels) ? above[i - channels] : 0;
                uint8_t v = uint8_t(src[i] - predict(type, a, b, c));
                candidate[i] = v;
                score += v >= 128 ? 256 - v : v;
            }
            if (score < bestScore) {
                bestScore = score;
                dst[0] = uint8_t(type);
                std::memcpy(dst + 1, candidate.data(), rowBytes);
            }
        }
    }
}

void writePngChunk(std::string& out, const char type[4], const uint8_t* data, uint32_t length)
{
    uint8_t word[4];
    putBe32(word, length);
    out.append(reinterpret_cast<const char*>(word), 4);
    const size_t body = out.size();
    out.append(type, 4);
    if (length > 0)
        out.append(reinterpret_cast<const char*>(data), length);
    putBe32(word, ~crc32(reinterpret_cast<const uint8_t*>(out.data()) + body, out.size() - body, 0xFFFFFFFFu));
    out.append(reinterpret_cast<const char*>(word), 4);
}

bool encodePng(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels, bool compress,
               std::string& out)
{
    if (channels != 3 && channels != 4)
        return false;
    if (width > kPngLimit || height > kPngLimit)
        return false;
    std::vector<uint8_t> rows;
    filterPngRows(pixels, width, height, channels, compress, rows);
    std::vector<uint8_t> stream = {0x78, 0x01};
    if (compress)
        deflate(rows, stream);
    else
        storedBlocks(rows, stream);
    uint8_t word[4];
    putBe32(word, adler32(rows.data(), rows.size()));
    stream.insert(stream.end(), word, word + 4);
    if (stream.size() > kPngLimit)
        return false;

    static constexpr char kSignature[8] = {char(0x89), 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    out.assign(kSignature, 8);
    uint8_t ihdr[13] = {};
    putBe32(ihdr, width);
    putBe32(ihdr + 4, height);
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    writePngChunk(out, "IHDR", ihdr, 13);
    writePngChunk(out, "IDAT", stream.data(), uint32_t(stream.size()));
    writePngChunk(out, "IEND", nullptr, 0);
    return true;
}

} // namespace qv
