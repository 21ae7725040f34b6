#include "formats/deflate.h"

#include "formats/deflate_tables.h"

#include <algorithm>

namespace qv {

using namespace deflate_tables;

void DeflateWriter::putBits(uint32_t value, int count)
{
    bitBuffer |= value << bitCount;
    bitCount += count;
    while (bitCount >= 8) {
        out->push_back(static_cast<uint8_t>(bitBuffer));
        bitBuffer >>= 8;
        bitCount -= 8;
    }
}

void DeflateWriter::putCode(uint32_t code, int length)
{
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1u) << (length - 1 - i);
    putBits(reversed, length);
}

namespace {

constexpr int kWindow = 32768;
constexpr int kMaxTries = 48;

void putLiteralOrLength(DeflateWriter& w, int symbol)
{
    if (symbol < 144)
        w.putCode(0x30 + symbol, 8);
    else if (symbol < 256)
        w.putCode(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.putCode(symbol - 256, 7);
    else
        w.putCode(0xC0 + symbol - 280, 8);
}

void putMatch(DeflateWriter& w, int length, int distance)
{
    int li = 28;
    while (kLengthBase[li] > length)
        --li;
    putLiteralOrLength(w, 257 + li);
    w.putBits(length - kLengthBase[li], kLengthExtra[li]);
    int di = 29;
    while (kDistanceBase[di] > distance)
        --di;
    w.putCode(di, 5);
    w.putBits(distance - kDistanceBase[di], kDistanceExtra[di]);
}

inline int hashAt(const uint8_t* p)
{
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & 0x7FFF;
}

} // namespace

void deflate(const std::vector<uint8_t>& input, std::vector<uint8_t>& out)
{
    DeflateWriter w;
    w.out = &out;
    w.putBits(1, 1);
    w.putBits(1, 2);

    // 64-bit positions keep the chains right for inputs past 2 GB.
    std::vector<int64_t> head(kWindow, -1), prev(kWindow, -1);
    const uint8_t* in = input.data();
    const int64_t n = static_cast<int64_t>(input.size());
    auto insert = [&](int64_t q) {
        int h = hashAt(in + q);
        prev[q % kWindow] = head[h];
        head[h] = q;
    };

    int64_t d = 0;
    while (d < n) {
        if (d + 2 >= n) {
            putLiteralOrLength(w, in[d]);
            ++d;
            continue;
        }
        int64_t candidate = head[hashAt(in + d)];
        int64_t best = 0, bestDistance = 0;
        int tries = 0;
        const int64_t longest = std::min<int64_t>(n - d, 258);
        while (candidate != -1 && candidate < d && d - candidate <= kWindow && tries < kMaxTries) {
            int64_t k = best < longest ? best : 0;
            if (in[candidate + k] == in[d + k]) {
                int64_t length = 0;
                while (length < longest && in[candidate + length] == in[d + length])
                    ++length;
                if (length > best) {
                    best = length;
                    bestDistance = d - candidate;
                }
                if (best == longest)
                    break;
            }
            int64_t next = prev[candidate % kWindow];
            if (next == -1 || next >= candidate)
                break;
            ++tries;
            candidate = next;
        }
        if (best >= 3) {
            putMatch(w, static_cast<int>(best), static_cast<int>(bestDistance));
            for (int64_t q = d; q < d + best; ++q)
                if (q + 2 < n)
                    insert(q);
            d += best;
        } else {
            putLiteralOrLength(w, in[d]);
            insert(d);
            ++d;
        }
    }
    w.putCode(0, 7);
    if (w.bitCount > 0) {
        out.push_back(static_cast<uint8_t>(w.bitBuffer));
        w.bitBuffer = 0;
        w.bitCount = 0;
    }
}

} // namespace qv
