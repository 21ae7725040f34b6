#include "formats/inflate.h"

#include "base/bytes.h"
#include "formats/deflate_tables.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qv {

using namespace deflate_tables;

namespace {

// The input's bits, first bit lowest, up to 63 held at once. Past the input's end it reads
// zero bytes; a decode that used one of their bits has overrun.
struct BitReader {
    const uint8_t* input;
    uint64_t size;
    uint64_t position; // the next byte to load; passes size by the zero bytes read beyond it
    uint64_t buffer;
    int count;

    // At least 56 bits held afterwards. Eight bytes are loaded at once where they are all
    // there; the bits loaded above the count belong to the next byte, which the next load
    // brings again to the same place.
    void refill()
    {
        if (position + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, input + position, 8);
            buffer |= word << count;
            position += (63 - count) >> 3;
            count |= 56;
            return;
        }
        for (; count <= 56; count += 8, ++position)
            buffer |= uint64_t(position < size ? input[position] : 0) << count;
    }
    uint32_t take(int bits)
    {
        if (count < bits)
            refill();
        const uint32_t value = uint32_t(buffer & ((uint64_t(1) << bits) - 1));
        buffer >>= bits;
        count -= bits;
        return value;
    }
    bool overrun() const { return position > size && (position - size) * 8 > uint64_t(count); }
    // Drops the bits left of the current byte and hands the whole bytes held back to the input.
    void alignToByte()
    {
        position -= uint64_t(count >> 3);
        buffer = 0;
        count = 0;
    }
};

// The canonical code walked one bit at a time, for the codes longer than the fast table's;
// -1 when no symbol completes within 15 bits.
int slowSymbol(const HuffmanTable& t, uint64_t bits, int& length)
{
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
        code |= int(bits & 1);
        bits >>= 1;
        const int count = t.counts[len];
        if (code - count < first) {
            length = len;
            return t.symbols[index + (code - first)];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

inline int decodeSymbol(BitReader& r, const HuffmanTable& t)
{
    if (r.count < 15)
        r.refill();
    const uint16_t entry = t.fast[r.buffer & ((1u << HuffmanTable::fastBits) - 1)];
    int length = entry >> 9;
    int symbol = entry & 0x1FF;
    if (length == 0) {
        symbol = slowSymbol(t, r.buffer, length);
        if (symbol < 0)
            return -1;
    }
    r.buffer >>= length;
    r.count -= length;
    return symbol;
}

// The decoded bytes, written through a pointer into `bytes`, which is kept longer than
// what is written by room for one whole match copied in 8-byte steps.
struct Output {
    static constexpr size_t stepOver = 8;
    static constexpr size_t slack = inflateSlack;

    std::vector<uint8_t>& bytes;
    size_t written;
    uint64_t limit;

    // Grows the vector so that n more bytes and a step past them fit; it at least doubles,
    // so the zeroing of new room stays in proportion to the output.
    void makeRoom(size_t n)
    {
        const size_t need = written + n + stepOver;
        if (need <= bytes.size())
            return;
        const size_t most = limit > std::numeric_limits<size_t>::max() - slack ? std::numeric_limits<size_t>::max()
                                                                               : std::max(need, size_t(limit) + slack);
        const size_t grown = std::max({need, bytes.size() * 2, bytes.capacity(), size_t(32768)});
        bytes.resize(std::min(grown, most));
    }
};

bool storedBlock(BitReader& r, Output& out)
{
    r.alignToByte();
    if (r.position > r.size || r.size - r.position < 4)
        return false;
    const uint8_t* p = r.input + r.position;
    const uint32_t len = le16(p);
    const uint32_t nlen = le16(p + 2);
    r.position += 4;
    if (nlen != (len ^ 0xFFFFu))
        return false;
    if (r.size - r.position < len)
        return false;
    if (out.written + len > out.limit)
        return false;
    out.makeRoom(len);
    std::memcpy(out.bytes.data() + out.written, r.input + r.position, len);
    out.written += len;
    r.position += len;
    return true;
}

void fixedTables(HuffmanTable& lit, HuffmanTable& dist)
{
    uint8_t lengths[288];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    (void)buildHuffmanTable(lit, lengths, 288);
    std::memset(lengths, 5, 30);
    (void)buildHuffmanTable(dist, lengths, 30);
}

bool dynamicTables(BitReader& r, HuffmanTable& lit, HuffmanTable& dist)
{
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int hlit = int(r.take(5)) + 257;
    const int hdist = int(r.take(5)) + 1;
    const int hclen = int(r.take(4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < hclen; ++i)
        codeLengths[kOrder[i]] = uint8_t(r.take(3));
    if (r.overrun())
        return false;
    HuffmanTable lengthTable;
    if (!buildHuffmanTable(lengthTable, codeLengths, 19))
        return false;

    uint8_t lengths[320];
    const int total = hlit + hdist;
    int filled = 0;
    while (filled < total) {
        const int symbol = decodeSymbol(r, lengthTable);
        if (symbol < 0 || r.overrun())
            return false;
        if (symbol < 16) {
            lengths[filled++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (filled == 0)
                return false;
            value = lengths[filled - 1];
            repeat = 3 + int(r.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(r.take(3));
        } else {
            repeat = 11 + int(r.take(7));
        }
        if (filled + repeat > total)
            return false;
        std::memset(lengths + filled, value, repeat);
        filled += repeat;
    }
    if (r.overrun())
        return false;
    return buildHuffmanTable(lit, lengths, hlit) && buildHuffmanTable(dist, lengths + hlit, hdist);
}

// Copies a match whose source may overlap the bytes it makes: in 8-byte steps when they
// lie at least 8 bytes back (each step then reads only bytes already made), otherwise
// byte by byte. The steps may write up to 7 bytes past the match, into the output's slack.
inline void copyMatch(uint8_t* to, size_t distance, size_t length)
{
    const uint8_t* from = to - distance;
    if (distance >= 8) {
        for (size_t i = 0; i < length; i += 8)
            std::memcpy(to + i, from + i, 8);
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}

bool huffmanBlock(BitReader& reader, Output& out, const HuffmanTable& lit, const HuffmanTable& dist)
{
    // A copy in locals, so that the bytes written cannot be taken to change the reader.
    BitReader r = reader;
    out.makeRoom(258);
    size_t written = out.written;
    const uint64_t limit = out.limit;
    uint8_t* base = out.bytes.data();
    size_t room = out.bytes.size();
    bool ok = false;
    for (;;) {
        const int symbol = decodeSymbol(r, lit);
        if (symbol < 0 || r.overrun() || written >= limit)
            break;
        if (written + Output::slack > room) {
            out.written = written;
            out.makeRoom(258);
            base = out.bytes.data();
            room = out.bytes.size();
        }
        if (symbol < 256) {
            base[written++] = uint8_t(symbol);
            continue;
        }
        if (symbol == 256) {
            ok = true;
            break;
        }
        if (symbol >= 286)
            break;
        const int li = symbol - 257;
        const size_t length = kLengthBase[li] + r.take(kLengthExtra[li]);
        const int ds = decodeSymbol(r, dist);
        if (ds < 0 || ds > 29)
            break;
        const size_t distance = kDistanceBase[ds] + r.take(kDistanceExtra[ds]);
        if (distance > written || r.overrun() || written + length > limit)
            break;
        copyMatch(base + written, distance, length);
        written += length;
    }
    reader = r;
    out.written = written;
    return ok;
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

    // Each short code, bit-reversed into arrival order, fills every index it begins.
    std::memset(table.fast, 0, sizeof(table.fast));
    uint32_t next[16];
    uint32_t code = 0;
    next[0] = 0;
    for (int len = 1; len < 16; ++len) {
        code = (code + table.counts[len - 1]) << 1;
        next[len] = code;
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int len = lengths[symbol];
        if (len == 0)
            continue;
        const uint32_t value = next[len]++;
        if (len > HuffmanTable::fastBits)
            continue;
        uint32_t reversed = 0;
        for (int bit = 0; bit < len; ++bit)
            reversed |= ((value >> bit) & 1u) << (len - 1 - bit);
        const uint16_t entry = uint16_t(len << 9 | symbol);
        for (uint32_t index = reversed; index < (1u << HuffmanTable::fastBits); index += 1u << len)
            table.fast[index] = entry;
    }
    return true;
}

bool inflate(InflateStream& s, std::vector<uint8_t>& out)
{
    BitReader r{s.input, s.size, s.position, s.bitBuffer, s.bitCount};
    Output output{out, out.size(), s.outputLimit};
    HuffmanTable lit, dist;
    bool ok = false;
    for (;;) {
        const bool final = r.take(1) != 0;
        const uint32_t type = r.take(2);
        if (r.overrun())
            break;
        bool blockOk;
        if (type == 0) {
            blockOk = storedBlock(r, output);
        } else if (type == 1) {
            fixedTables(lit, dist);
            blockOk = huffmanBlock(r, output, lit, dist);
        } else if (type == 2) {
            blockOk = dynamicTables(r, lit, dist) && huffmanBlock(r, output, lit, dist);
        } else {
            blockOk = false;
        }
        if (!blockOk)
            break;
        if (final) {
            ok = !r.overrun();
            break;
        }
    }
    out.resize(output.written);
    s.overrun = r.overrun();
    // The whole bytes still held were not part of the compressed data.
    r.alignToByte();
    s.position = std::min(r.position, s.size);
    s.bitBuffer = 0;
    s.bitCount = 0;
    return ok;
}

} // namespace qv
