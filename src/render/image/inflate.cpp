#include "render/image/inflate.h"

#include "base/bytes.h"
#include "render/image/deflate_tables.h"

#include <cstring>

namespace qv {

using namespace deflate_tables;

namespace {

inline uint32_t readBit(InflateStream& s)
{
    if (s.bitCount == 0) {
        if (s.position >= s.size) {
            s.overrun = true;
            return 0;
        }
        s.bitBuffer = s.input[s.position++];
        s.bitCount = 8;
    }
    uint32_t bit = s.bitBuffer & 1;
    s.bitBuffer >>= 1;
    --s.bitCount;
    return bit;
}

inline uint32_t readBits(InflateStream& s, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= readBit(s) << i;
    return value;
}

// Walks the canonical code one bit at a time; -1 when no symbol completes.
int decodeSymbol(InflateStream& s, const HuffmanTable& t)
{
    int code = 0, first = 0, index = 0;
    for (int length = 1; length < 16; ++length) {
        code |= static_cast<int>(readBit(s));
        int count = t.counts[length];
        if (code - count < first)
            return t.symbols[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
        if (s.overrun)
            return -1;
    }
    s.overrun = true;
    return -1;
}

bool storedBlock(InflateStream& s, std::vector<uint8_t>& out)
{
    s.bitBuffer = 0;
    s.bitCount = 0;
    if (s.size - s.position < 4)
        return false;
    const uint8_t* p = s.input + s.position;
    uint32_t len = le16(p);
    uint32_t nlen = le16(p + 2);
    s.position += 4;
    if (nlen != (len ^ 0xFFFFu))
        return false;
    if (s.size - s.position < len)
        return false;
    if (out.size() + len > s.outputLimit)
        return false;
    out.insert(out.end(), s.input + s.position, s.input + s.position + len);
    s.position += len;
    return true;
}

void fixedTables(HuffmanTable& lit, HuffmanTable& dist)
{
    uint8_t lengths[288];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    buildHuffmanTable(lit, lengths, 288);
    std::memset(lengths, 5, 30);
    buildHuffmanTable(dist, lengths, 30);
}

bool dynamicTables(InflateStream& s, HuffmanTable& lit, HuffmanTable& dist)
{
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hlit = static_cast<int>(readBits(s, 5)) + 257;
    int hdist = static_cast<int>(readBits(s, 5)) + 1;
    int hclen = static_cast<int>(readBits(s, 4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < hclen; ++i)
        codeLengths[kOrder[i]] = static_cast<uint8_t>(readBits(s, 3));
    if (s.overrun)
        return false;
    HuffmanTable lengthTable;
    if (!buildHuffmanTable(lengthTable, codeLengths, 19))
        return false;

    uint8_t lengths[320];
    int total = hlit + hdist;
    int filled = 0;
    while (filled < total) {
        int symbol = decodeSymbol(s, lengthTable);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[filled++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (filled == 0)
                return false;
            value = lengths[filled - 1];
            repeat = 3 + static_cast<int>(readBits(s, 2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(readBits(s, 3));
        } else {
            repeat = 11 + static_cast<int>(readBits(s, 7));
        }
        if (filled + repeat > total)
            return false;
        std::memset(lengths + filled, value, repeat);
        filled += repeat;
    }
    if (s.overrun)
        return false;
    return buildHuffmanTable(lit, lengths, hlit) && buildHuffmanTable(dist, lengths + hlit, hdist);
}

bool huffmanBlock(InflateStream& s, std::vector<uint8_t>& out, const HuffmanTable& lit, const HuffmanTable& dist)
{
    for (;;) {
        int symbol = decodeSymbol(s, lit);
        if (symbol < 0 || s.overrun)
            return false;
        if (out.size() >= s.outputLimit)
            return false;
        if (symbol < 256) {
            out.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == 256)
            return true;
        if (symbol >= 286)
            return false;
        int li = symbol - 257;
        uint64_t length = kLengthBase[li] + readBits(s, kLengthExtra[li]);
        int ds = decodeSymbol(s, dist);
        if (ds < 0 || ds > 29)
            return false;
        uint64_t distance = kDistanceBase[ds] + readBits(s, kDistanceExtra[ds]);
        if (distance > out.size() || s.overrun || out.size() + length > s.outputLimit)
            return false;
        size_t from = out.size() - distance;
        // Byte by byte: a copy may overlap the bytes it produces.
        for (uint64_t i = 0; i < length; ++i)
            out.push_back(out[from + i]);
    }
}

} // namespace

bool buildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, int count)
{
    if (count < 0 || count > 288)
        return false;
    std::memset(table.counts, 0, sizeof(table.counts));
    for (int i = 0; i < count; ++i) {
        if (lengths[i] > 15)
            return false;
        ++table.counts[lengths[i]];
    }
    table.counts[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
        left = 2 * left - table.counts[len];
        if (left < 0)
            return false;
    }
    uint16_t offsets[16];
    offsets[1] = 0;
    for (int len = 1; len < 15; ++len)
        offsets[len + 1] = offsets[len] + table.counts[len];
    for (int symbol = 0; symbol < count; ++symbol)
        if (lengths[symbol] != 0)
            table.symbols[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    return true;
}

bool inflate(InflateStream& s, std::vector<uint8_t>& out)
{
    HuffmanTable lit, dist;
    for (;;) {
        bool final = readBit(s) != 0;
        uint32_t type = readBits(s, 2);
        if (s.overrun)
            return false;
        bool ok;
        if (type == 0) {
            ok = storedBlock(s, out);
        } else if (type == 1) {
            fixedTables(lit, dist);
            ok = huffmanBlock(s, out, lit, dist);
        } else if (type == 2) {
            ok = dynamicTables(s, lit, dist) && huffmanBlock(s, out, lit, dist);
        } else {
            return false;
        }
        if (!ok)
            return false;
        if (final)
            return !s.overrun;
    }
}

} // namespace qv
