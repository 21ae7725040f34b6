#include "formats/png_reader.h"

#include "base/bytes.h"
#include "formats/adler32.h"
#include "formats/crc32.h"
#include "formats/inflate.h"
#include "formats/paeth.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// No DEFLATE stream yields more than 1032 bytes per input byte (a 258-byte match
// coded in two bits), so image data that would have to exceed it is short for sure.
constexpr uint64_t kMostInflatedPerByte = 1032;

int bytesPerPixel(uint8_t colourType)
{
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// One row rebuilt from its filtered bytes, a loop for each filter type; `above` is the
// previous row rebuilt, or null for the first. False for an unknown type.
bool unfilterRow(uint8_t type, const uint8_t* src, const uint8_t* above, uint8_t* row, size_t rowBytes, size_t bpp)
{
    const size_t first = std::min(bpp, rowBytes);
    switch (type) {
    case 0: std::memcpy(row, src, rowBytes); return true;
    case 1:
        std::memcpy(row, src, first);
        for (size_t i = bpp; i < rowBytes; ++i)
            row[i] = uint8_t(src[i] + row[i - bpp]);
        return true;
    case 2:
        if (!above) {
            std::memcpy(row, src, rowBytes);
            return true;
        }
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = uint8_t(src[i] + above[i]);
        return true;
    case 3:
        if (!above) {
            std::memcpy(row, src, first);
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = uint8_t(src[i] + (row[i - bpp] >> 1));
            return true;
        }
        for (size_t i = 0; i < first; ++i)
            row[i] = uint8_t(src[i] + (above[i] >> 1));
        for (size_t i = bpp; i < rowBytes; ++i)
            row[i] = uint8_t(src[i] + ((row[i - bpp] + above[i]) >> 1));
        return true;
    case 4:
        // With no row above, the predictor is the left byte; with one, the first pixel's is
        // the byte above.
        if (!above) {
            std::memcpy(row, src, first);
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = uint8_t(src[i] + row[i - bpp]);
            return true;
        }
        for (size_t i = 0; i < first; ++i)
            row[i] = uint8_t(src[i] + above[i]);
        for (size_t i = bpp; i < rowBytes; ++i)
            row[i] = uint8_t(src[i] + paethPredictor(row[i - bpp], above[i], above[i - bpp]));
        return true;
    default: return false;
    }
}

// Rebuilds the rows in place of their filters; false at an unknown filter type.
bool unfilter(const uint8_t* data, uint32_t width, uint32_t height, int bpp, std::vector<uint8_t>& pixels)
{
    const size_t rowBytes = size_t(width) * bpp;
    pixels.resize(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = data + y * (rowBytes + 1);
        uint8_t* row = pixels.data() + y * rowBytes;
        if (!unfilterRow(src[0], src + 1, y > 0 ? row - rowBytes : nullptr, row, rowBytes, size_t(bpp)))
            return false;
    }
    return true;
}

struct PngHeader {
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0, colourType = 0, interlace = 0;
};

// The unfiltered pixels as RGBA, a loop for each colour type; RGBA itself is taken as it is.
void expand(std::vector<uint8_t>& pixels, const PngHeader& h, const std::vector<uint8_t>& palette,
            const std::vector<uint8_t>& trns, std::vector<uint8_t>& rgba)
{
    if (h.colourType == 6) {
        rgba.swap(pixels);
        return;
    }
    const size_t count = size_t(h.width) * h.height;
    rgba.assign(count * 4, 255);
    const uint8_t* p = pixels.data();
    uint8_t* o = rgba.data();
    switch (h.colourType) {
    case 0: {
        const int clear = trns.size() >= 2 ? trns[1] : -1;
        for (size_t i = 0; i < count; ++i, o += 4) {
            o[0] = o[1] = o[2] = p[i];
            if (p[i] == clear)
                o[3] = 0;
        }
        break;
    }
    case 2: {
        const bool keyed = trns.size() >= 6;
        for (size_t i = 0; i < count; ++i, o += 4) {
            const uint8_t* s = p + i * 3;
            o[0] = s[0], o[1] = s[1], o[2] = s[2];
            if (keyed && trns[1] == s[0] && trns[3] == s[1] && trns[5] == s[2])
                o[3] = 0;
        }
        break;
    }
    case 3:
        for (size_t i = 0; i < count; ++i, o += 4) {
            const size_t index = p[i];
            o[0] = palette[3 * index], o[1] = palette[3 * index + 1], o[2] = palette[3 * index + 2];
            if (index < trns.size())
                o[3] = trns[index];
        }
        break;
    case 4:
        for (size_t i = 0; i < count; ++i, o += 4) {
            o[0] = o[1] = o[2] = p[i * 2];
            o[3] = p[i * 2 + 1];
        }
        break;
    default: break;
    }
}

} // namespace

bool readPng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& rgba, uint32_t& width,
             uint32_t& height, std::string* error)
{
    auto fail = [&](const char* message) {
        if (error)
            *error = name + ": " + message;
        return false;
    };
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return fail("not a PNG");
    if (bytes.size() < 20)
        return fail("no IEND");

    PngHeader header;
    std::vector<uint8_t> palette, trns, data;
    const uint64_t fileSize = bytes.size();
    uint64_t at = 8;
    for (;;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint64_t length = be32(chunk);
        if (at + 12 + length > fileSize)
            return fail("a chunk runs past the end");
        const uint8_t* type = chunk + 4;
        const uint8_t* body = chunk + 8;
        uint32_t crc = ~crc32(type, 4 + length, 0xFFFFFFFFu);
        if (crc != be32(body + length))
            return fail("a chunk's CRC is wrong");
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            header.width = be32(body);
            header.height = be32(body + 4);
            header.bitDepth = body[8];
            header.colourType = body[9];
            header.interlace = body[12];
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            palette.assign(body, body + length);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            trns.assign(body, body + length);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data.insert(data.end(), body, body + length);
        }
        at += 12 + length;
        if (fileSize - at < 12)
            return fail("no IEND");
    }

    if (header.width < 1 || header.width > 32768 || header.height < 1 || header.height > 32768)
        return fail("no size, or too large");
    if (header.bitDepth != 8)
        return fail("only 8 bits a channel are read");
    if (header.interlace != 0)
        return fail("interlaced PNGs are not read");
    const int bpp = bytesPerPixel(header.colourType);
    if (bpp == 0)
        return fail("an unknown colour type");
    if (header.colourType == 3 && palette.empty())
        return fail("a palette image with no palette");
    if (data.size() < 6)
        return fail("no image data");
    if ((data[0] & 0x0F) != 8 || (data[1] & 0x20) != 0 || ((data[0] << 8) | data[1]) % 31 != 0)
        return fail("not a zlib stream PNG allows");

    const uint64_t expected = uint64_t(header.height) * (uint64_t(header.width) * bpp + 1);
    // Checked before anything is reserved, so a small file cannot ask for gigabytes.
    if (expected > (data.size() - 2) * kMostInflatedPerByte)
        return fail("the image data is short");
    // The RGBA picture stands for all the decode's buffers: the inflated rows exceed it by
    // at most a byte a row, their unfiltered copy not at all.
    if (uint64_t(header.width) * header.height * 4 > kPngDecodedBudget)
        return fail("too large to decode: over 256 MiB of pixels");
    std::vector<uint8_t> inflated;
    inflated.reserve(expected + inflateSlack);
    InflateStream stream;
    stream.input = data.data() + 2;
    stream.size = data.size() - 2;
    stream.outputLimit = expected + 65535;
    if (!inflate(stream, inflated))
        return fail("the image data does not inflate");
    if (inflated.size() < expected)
        return fail("the image data is short");
    if (stream.size - stream.position >= 4) {
        uint32_t stored = be32(stream.input + stream.position);
        if (stored != adler32(inflated.data(), expected))
            return fail("the image data's Adler-32 is wrong");
    }

    std::vector<uint8_t> pixels;
    if (!unfilter(inflated.data(), header.width, header.height, bpp, pixels))
        return fail("an unknown filter");
    if (header.colourType == 3) {
        for (uint8_t index : pixels)
            if (3u * index + 2 >= palette.size())
                return fail("an index past the palette");
    }
    expand(pixels, header, palette, trns, rgba);
    width = header.width;
    height = header.height;
    return true;
}

bool readPngFile(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                 std::string* error)
{
    // Sides of 16384 in RGBA, compressed or not, stay under this.
    constexpr plat::FileCap pngCap{"a PNG picture", 1u << 30};
    std::vector<uint8_t> bytes;
    std::string why;
    if (!plat::readWholeFile(path, pngCap, bytes, why)) {
        if (error)
            *error = why;
        return false;
    }
    return readPng(bytes, path, rgba, width, height, error);
}

} // namespace qv
