// An AV1 key-frame writer with no encoder behind it: the headers are written bit by bit and
// the tile's symbols by an arithmetic coder that is the exact inverse of the decoder's. Every
// superblock is split down to 8 × 8 blocks, and every block is a palette block with no
// residual, so what the decoder makes is exactly the palettes' colours. The frame turns off
// symbol adaptation, so each symbol is written with its default distribution.
#include "film_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace qv {
namespace {

constexpr uint32_t block = 8;
constexpr uint32_t superblock = 64;
constexpr uint32_t maxColours = 8;

using Cdf = std::vector<uint16_t>; // cumulative counts out of 32768, the last one 32768

// The default distributions of the symbols the writer uses.
const Cdf partition8 = {19132, 25510, 30392, 32768};
const std::array<Cdf, 12> partitionSplit = {{
    {15597, 20929, 24571, 26706, 27664, 28821, 29601, 30571, 31902, 32768}, // 16 x 16
    {7925, 11043, 16785, 22470, 23971, 25043, 26651, 28701, 29834, 32768},
    {5414, 13269, 15111, 20488, 22360, 24500, 25537, 26336, 32117, 32768},
    {2662, 6362, 8614, 20860, 23053, 24778, 26436, 27829, 31171, 32768},
    {18462, 20920, 23124, 27647, 28227, 29049, 29519, 30178, 31544, 32768}, // 32 x 32
    {7689, 9060, 12056, 24992, 25660, 26182, 26951, 28041, 29052, 32768},
    {6015, 9009, 10062, 24544, 25409, 26545, 27071, 27526, 32047, 32768},
    {1394, 2208, 2796, 28614, 29061, 29466, 29840, 30185, 31899, 32768},
    {20137, 21547, 23078, 29566, 29837, 30261, 30524, 30892, 31724, 32768}, // 64 x 64
    {6732, 7490, 9497, 27944, 28250, 28515, 28969, 29630, 30104, 32768},
    {5945, 7663, 8348, 28683, 29117, 29749, 30064, 30298, 32238, 32768},
    {870, 1212, 1487, 31198, 31394, 31574, 31743, 31881, 32332, 32768},
}};
constexpr int partitionNone = 0;
constexpr int partitionSplitSymbol = 3;
const std::array<Cdf, 3> skipCdf = {{{31671, 32768}, {16515, 32768}, {4576, 32768}}};
const Cdf keyYModeDcDc = {15588, 17027, 19338, 20218, 20682, 21110, 21825, 23244, 24189, 28165, 29093, 30466, 32768};
const Cdf uvModeCflDc = {10407, 11208, 12900, 13181, 13823, 14175, 14899,
                         15656, 15986, 20086, 20995, 22455, 24212, 32768};
// For 8 x 8 blocks (the first block-size class).
const std::array<Cdf, 3> hasPaletteY = {{{31676, 32768}, {3419, 32768}, {1261, 32768}}};
const Cdf hasPaletteUvWithY = {21488, 32768};
const Cdf paletteSizeY = {7952, 13000, 18149, 21478, 25527, 29241, 32768};
const Cdf paletteSizeUv = {8713, 19979, 27128, 29609, 31331, 32272, 32768};
// The colour-index distributions by palette size (2 to 8) and context (0 to 4).
const std::array<std::array<Cdf, 5>, 7> colourIndexY = {{
    {{{28710, 32768}, {16384, 32768}, {10553, 32768}, {27036, 32768}, {31603, 32768}}},
    {{{27877, 30490, 32768},
      {11532, 25697, 32768},
      {6544, 30234, 32768},
      {23018, 28072, 32768},
      {31915, 32385, 32768}}},
    {{{25572, 28046, 30045, 32768},
      {9478, 21590, 27256, 32768},
      {7248, 26837, 29824, 32768},
      {19167, 24486, 28349, 32768},
      {31400, 31825, 32250, 32768}}},
    {{{24779, 26955, 28576, 30282, 32768},
      {8669, 20364, 24073, 28093, 32768},
      {4255, 27565, 29377, 31067, 32768},
      {19864, 23674, 26716, 29530, 32768},
      {31646, 31893, 32147, 32426, 32768}}},
    {{{23132, 25407, 26970, 28435, 30073, 32768},
      {7443, 17242, 20717, 24762, 27982, 32768},
      {6300, 24862, 26944, 28784, 30671, 32768},
      {18916, 22895, 25267, 27435, 29652, 32768},
      {31270, 31550, 31808, 32059, 32353, 32768}}},
    {{{23105, 25199, 26464, 27684, 28931, 30318, 32768},
      {6950, 15447, 18952, 22681, 25567, 28563, 32768},
      {7560, 23474, 25490, 27203, 28921, 30708, 32768},
      {18544, 22373, 24457, 26195, 28119, 30045, 32768},
      {31198, 31451, 31670, 31882, 32123, 32391, 32768}}},
    {{{21689, 23883, 25163, 26352, 27506, 28827, 30195, 32768},
      {6892, 15385, 17840, 21606, 24287, 26753, 29204, 32768},
      {5651, 23182, 25042, 26518, 27982, 29392, 30900, 32768},
      {19349, 22578, 24418, 25994, 27524, 29031, 30448, 32768},
      {31028, 31270, 31504, 31705, 31927, 32153, 32392, 32768}}},
}};
const std::array<std::array<Cdf, 5>, 7> colourIndexUv = {{
    {{{29089, 32768}, {16384, 32768}, {8713, 32768}, {29257, 32768}, {31610, 32768}}},
    {{{25257, 29145, 32768},
      {12287, 27293, 32768},
      {7033, 27960, 32768},
      {20145, 25405, 32768},
      {30608, 31639, 32768}}},
    {{{24210, 27175, 29903, 32768},
      {9888, 22386, 27214, 32768},
      {5901, 26053, 29293, 32768},
      {18318, 22152, 28333, 32768},
      {30459, 31136, 31926, 32768}}},
    {{{22980, 25479, 27781, 29986, 32768},
      {8413, 21408, 24859, 28874, 32768},
      {2257, 29449, 30594, 31598, 32768},
      {19189, 21202, 25915, 28620, 32768},
      {31844, 32044, 32281, 32518, 32768}}},
    {{{22217, 24567, 26637, 28683, 30548, 32768},
      {7307, 16406, 19636, 24632, 28424, 32768},
      {4441, 25064, 26879, 28942, 30919, 32768},
      {17210, 20528, 23319, 26750, 29582, 32768},
      {30674, 30953, 31396, 31735, 32207, 32768}}},
    {{{21239, 23168, 25044, 26962, 28705, 30506, 32768},
      {6545, 15012, 18004, 21817, 25503, 28701, 32768},
      {3448, 26295, 27437, 28704, 30126, 31442, 32768},
      {15889, 18323, 21704, 24698, 26976, 29690, 32768},
      {30988, 31204, 31479, 31734, 31983, 32325, 32768}}},
    {{{21442, 23288, 24758, 26246, 27649, 28980, 30563, 32768},
      {5863, 14933, 17552, 20668, 23683, 26411, 29273, 32768},
      {3415, 25810, 26877, 27990, 29223, 30394, 31618, 32768},
      {17965, 20084, 22232, 23974, 26274, 28402, 30390, 32768},
      {31190, 31329, 31516, 31679, 31825, 32026, 32322, 32768}}},
}};
const Cdf equalBit = {16384, 32768};

class BitWriter {
public:
    void put(uint32_t value, uint32_t count)
    {
        for (uint32_t i = count; i-- > 0;)
            bits_.push_back(uint8_t((value >> i) & 1));
    }
    void trailing()
    {
        bits_.push_back(1);
        while (bits_.size() % 8)
            bits_.push_back(0);
    }
    void align()
    {
        while (bits_.size() % 8)
            bits_.push_back(0);
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < bits_.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t b = i; b < i + 8 && b < bits_.size(); ++b)
                byte = uint8_t(byte << 1 | bits_[b]);
            out.push_back(byte);
        }
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

// The inverse of the tile decoder's symbol reader: each symbol narrows [low, low + range), a
// 15-bit range with a 6-bit probability shift and a least probability of 4 per remaining
// symbol. Low's settled high bytes are kept as they are made, a carry rippling into them.
class SymbolWriter {
public:
    void put(const Cdf& cdf, int s)
    {
        const uint32_t below = edge(cdf, s);
        const uint32_t above = s == 0 ? range_ : edge(cdf, s - 1);
        low_ += below;
        range_ = above - below;
        int shift = 0;
        while ((range_ << shift) < 32768)
            ++shift;
        range_ <<= shift;
        low_ <<= shift;
        pending_ += uint32_t(shift);
        settle();
    }
    void literal(uint32_t value, uint32_t count)
    {
        for (uint32_t i = count; i-- > 0;)
            put(equalBit, int((value >> i) & 1));
    }
    // The non-symmetric code of a value below n.
    void nonSymmetric(uint32_t value, uint32_t n)
    {
        uint32_t w = 0;
        while ((1u << w) <= n)
            ++w;
        const uint32_t m = (1u << w) - n;
        if (value < m) {
            literal(value, w - 1);
            return;
        }
        const uint32_t coded = value + m;
        literal(coded >> 1, w - 1);
        literal(coded & 1, 1);
    }
    std::vector<uint8_t> finish()
    {
        low_ += range_ / 2;
        carry();
        const uint32_t extra = (8 - pending_ % 8) % 8;
        low_ <<= extra;
        pending_ += extra;
        while (pending_ > 0) {
            pending_ -= 8;
            out_.push_back(uint8_t(low_ >> pending_));
        }
        for (uint8_t& b : out_)
            b = uint8_t(~b);
        return out_;
    }

private:
    uint32_t edge(const Cdf& cdf, int s) const
    {
        const uint32_t n = uint32_t(cdf.size());
        const uint32_t f = 32768u - cdf[size_t(s)];
        return (((range_ >> 8) * (f >> 6)) >> 1) + 4 * (n - uint32_t(s) - 1);
    }
    void carry()
    {
        if (low_ >> pending_) {
            for (size_t i = out_.size(); i-- > 0;)
                if (++out_[i] != 0)
                    break;
            low_ &= (uint64_t(1) << pending_) - 1;
        }
    }
    void settle()
    {
        carry();
        while (pending_ >= 40) {
            pending_ -= 8;
            out_.push_back(uint8_t(low_ >> pending_));
            low_ &= (uint64_t(1) << pending_) - 1;
        }
    }

    uint64_t low_ = 0;
    uint32_t range_ = 32768;
    uint32_t pending_ = 15; // the bits of low not yet settled
    std::vector<uint8_t> out_;
};

std::vector<uint8_t> leb128(size_t n)
{
    std::vector<uint8_t> out;
    do {
        uint8_t byte = uint8_t(n & 0x7F);
        n >>= 7;
        out.push_back(uint8_t(byte | (n ? 0x80 : 0)));
    } while (n);
    return out;
}

void appendObu(std::vector<uint8_t>& out, uint8_t kind, const std::vector<uint8_t>& payload)
{
    out.push_back(uint8_t(kind << 3 | 0x02));
    const std::vector<uint8_t> size = leb128(payload.size());
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), payload.begin(), payload.end());
}

constexpr uint8_t obuSequenceHeader = 1;
constexpr uint8_t obuTemporalDelimiter = 2;
constexpr uint8_t obuFrame = 6;

uint32_t bitsFor(uint32_t value)
{
    uint32_t n = 1;
    while ((value >> n) != 0)
        ++n;
    return n;
}

std::vector<uint8_t> sequenceHeader(const FilmPlanes& planes)
{
    const uint32_t width = planes.width, height = planes.height;
    BitWriter w;
    w.put(planes.full444 ? 1 : 0, 3); // main profile, or high for 4:4:4
    w.put(0, 1);                      // not a still picture
    w.put(0, 1);                      // full headers
    w.put(0, 1);                      // no timing info
    w.put(0, 1);                      // no initial display delay
    w.put(0, 5);                      // one operating point
    w.put(0, 12);                     // its idc
    w.put(31, 5);                     // no level constraints
    w.put(0, 1);                      // main tier
    const uint32_t wBits = bitsFor(width - 1), hBits = bitsFor(height - 1);
    w.put(wBits - 1, 4);
    w.put(hBits - 1, 4);
    w.put(width - 1, wBits);
    w.put(height - 1, hBits);
    w.put(0, 1);                          // no frame ids
    w.put(0, 1);                          // 64 x 64 superblocks
    w.put(0, 1);                          // no filter intra
    w.put(0, 1);                          // no intra edge filter
    w.put(0, 1);                          // no inter-intra compound
    w.put(0, 1);                          // no masked compound
    w.put(0, 1);                          // no warped motion
    w.put(0, 1);                          // no dual filter
    w.put(0, 1);                          // no order hint
    w.put(0, 1);                          // screen content tools not chosen per frame
    w.put(1, 1);                          // but always on
    w.put(0, 1);                          // integer motion not chosen per frame
    w.put(1, 1);                          // but always on
    w.put(0, 1);                          // no superres
    w.put(0, 1);                          // no cdef
    w.put(0, 1);                          // no loop restoration
    w.put(planes.depth == 10 ? 1 : 0, 1); // high bit depth
    if (!planes.full444)
        w.put(0, 1); // not monochrome
    w.put(0, 1);     // no colour description
    w.put(0, 1);     // limited range
    if (!planes.full444)
        w.put(0, 2); // chroma sample position unknown
    w.put(0, 1);     // no separate chroma delta q
    w.put(0, 1);     // no film grain
    w.trailing();
    return w.bytes();
}

std::vector<uint8_t> frameHeader(uint32_t width, uint32_t height)
{
    BitWriter w;
    w.put(0, 1); // not an existing frame
    w.put(0, 2); // key frame
    w.put(1, 1); // shown
    w.put(1, 1); // no symbol adaptation
    w.put(0, 1); // no frame size override
    w.put(0, 1); // render size is the frame size
    w.put(0, 1); // no intra block copy
    w.put(1, 1); // uniform tile spacing
    const uint32_t sbCols = (width + superblock - 1) / superblock, sbRows = (height + superblock - 1) / superblock;
    if (sbCols > 1)
        w.put(0, 1); // one tile column
    if (sbRows > 1)
        w.put(0, 1); // one tile row
    w.put(100, 8);   // base q index: not lossless
    w.put(0, 1);     // no luma DC delta
    w.put(0, 1);     // no chroma DC delta
    w.put(0, 1);     // no chroma AC delta
    w.put(0, 1);     // no quantiser matrix
    w.put(0, 1);     // no segmentation
    w.put(0, 1);     // no delta q
    w.put(0, 6);     // loop filter level 0
    w.put(0, 6);     // loop filter level 1
    w.put(0, 3);     // sharpness
    w.put(0, 1);     // no loop filter deltas
    w.put(0, 1);     // largest transform
    w.put(0, 1);     // full transform set
    w.align();
    return w.bytes();
}

uint32_t ceilLog2(uint32_t x)
{
    if (x < 2)
        return 0;
    uint32_t i = 1, p = 2;
    while (p < x) {
        ++i;
        p <<= 1;
    }
    return i;
}

// One plane's palette of a block and each sample's index into it.
struct BlockPalette {
    std::vector<uint16_t> colours; // luma: ascending and distinct; chroma: U ascending
    std::vector<uint16_t> second;  // chroma: each entry's V
    std::vector<uint8_t> indices;  // row by row
    bool approximated = false;
};

// The block's colours, at most eight of them: the most frequent kept and the rest written as
// their nearest. `keys` are the samples' colours (V << 16 | U for chroma).
BlockPalette choosePalette(const std::vector<uint32_t>& keys, bool chroma, uint32_t depth)
{
    std::map<uint32_t, uint32_t> counts;
    for (const uint32_t k : keys)
        ++counts[k];
    std::vector<std::pair<uint32_t, uint32_t>> byCount(counts.begin(), counts.end());
    std::stable_sort(byCount.begin(), byCount.end(), [](auto& a, auto& b) { return a.second > b.second; });
    BlockPalette p;
    p.approximated = byCount.size() > maxColours;
    if (byCount.size() > maxColours)
        byCount.resize(maxColours);
    auto u = [&](uint32_t k) { return chroma ? k & 0xFFFF : k; };
    auto v = [&](uint32_t k) { return k >> 16; };
    std::vector<uint32_t> kept;
    for (auto& [k, n] : byCount)
        kept.push_back(k);
    const uint32_t top = (1u << depth) - 1;
    if (kept.size() == 1) // a palette holds at least two colours
        kept.push_back(chroma ? kept[0] : kept[0] == top ? top - 1 : kept[0] + 1);
    std::sort(kept.begin(), kept.end(), [&](uint32_t a, uint32_t b) { return u(a) != u(b) ? u(a) < u(b) : a < b; });
    for (const uint32_t k : kept) {
        p.colours.push_back(uint16_t(u(k)));
        if (chroma)
            p.second.push_back(uint16_t(v(k)));
    }
    for (const uint32_t k : keys) {
        uint32_t best = 0;
        uint64_t bestDistance = ~uint64_t(0);
        for (uint32_t i = 0; i < kept.size(); ++i) {
            const int64_t du = int64_t(u(k)) - int64_t(u(kept[i]));
            const int64_t dv = chroma ? int64_t(v(k)) - int64_t(v(kept[i])) : 0;
            const uint64_t d = uint64_t(du * du + dv * dv);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        p.indices.push_back(uint8_t(best));
    }
    return p;
}

// The number of extra bits over the least a delta takes (depth - 3) that fits the palette's
// colours coded as deltas, or none.
int deltaExtraBits(const std::vector<uint16_t>& colours, bool luma, uint32_t depth)
{
    for (uint32_t extra = 0; extra < 4; ++extra) {
        uint32_t bits = depth - 3 + extra;
        bool fits = true;
        for (size_t i = 1; i < colours.size() && fits; ++i) {
            const uint32_t delta = uint32_t(colours[i] - colours[i - 1]) - (luma ? 1 : 0);
            fits = delta < (1u << bits);
            bits = std::min(bits, ceilLog2((1u << depth) - colours[i] - (luma ? 1 : 0)));
        }
        if (fits)
            return int(extra);
    }
    return -1;
}

void putColours(SymbolWriter& s, const std::vector<uint16_t>& colours, uint32_t cached, bool luma, uint32_t depth)
{
    for (uint32_t i = 0; i < cached; ++i)
        s.literal(0, 1); // a colour of the neighbours' not taken
    s.literal(colours[0], depth);
    const int extra = deltaExtraBits(colours, luma, depth);
    s.literal(uint32_t(extra), 2);
    uint32_t bits = depth - 3 + uint32_t(extra);
    for (size_t i = 1; i < colours.size(); ++i) {
        s.literal(uint32_t(colours[i] - colours[i - 1]) - (luma ? 1 : 0), bits);
        bits = std::min(bits, ceilLog2((1u << depth) - colours[i] - (luma ? 1 : 0)));
    }
}

// The number of distinct colours of the above (when inside the superblock row) and left
// palettes, which the decoder offers before the block's own.
uint32_t cacheSize(const std::vector<uint16_t>* above, const std::vector<uint16_t>* left)
{
    std::vector<uint16_t> merged;
    if (above)
        merged.insert(merged.end(), above->begin(), above->end());
    if (left)
        merged.insert(merged.end(), left->begin(), left->end());
    std::sort(merged.begin(), merged.end());
    return uint32_t(std::unique(merged.begin(), merged.end()) - merged.begin());
}

// The colour-index map in the decoder's wavefront order, each index written as its rank among
// the colours its left, above-left and above neighbours give.
void putIndices(SymbolWriter& s, const BlockPalette& p, uint32_t side, const std::array<std::array<Cdf, 5>, 7>& cdfs)
{
    const uint32_t n = uint32_t(p.colours.size());
    auto at = [&](uint32_t r, uint32_t c) { return p.indices[r * side + c]; };
    s.nonSymmetric(at(0, 0), n);
    for (uint32_t i = 1; i < 2 * side - 1; ++i) {
        for (int j = int(std::min(i, side - 1)); j >= int(i >= side ? i - side + 1 : 0); --j) {
            const uint32_t r = i - uint32_t(j), c = uint32_t(j);
            std::array<int, maxColours> scores{};
            std::array<uint32_t, maxColours> order{};
            for (uint32_t k = 0; k < maxColours; ++k)
                order[k] = k;
            if (c > 0)
                scores[at(r, c - 1)] += 2;
            if (r > 0 && c > 0)
                scores[at(r - 1, c - 1)] += 1;
            if (r > 0)
                scores[at(r - 1, c)] += 2;
            for (uint32_t k = 0; k < 3; ++k) {
                uint32_t best = k;
                for (uint32_t m = k + 1; m < n; ++m)
                    if (scores[m] > scores[best])
                        best = m;
                if (best != k) {
                    const int score = scores[best];
                    const uint32_t colour = order[best];
                    for (uint32_t m = best; m > k; --m) {
                        scores[m] = scores[m - 1];
                        order[m] = order[m - 1];
                    }
                    scores[k] = score;
                    order[k] = colour;
                }
            }
            static constexpr int contextOfHash[9] = {-1, -1, 0, -1, -1, 4, 3, 2, 1};
            const int context = contextOfHash[scores[0] + 2 * scores[1] + 2 * scores[2]];
            uint32_t rank = 0;
            while (order[rank] != at(r, c))
                ++rank;
            s.put(cdfs[n - 2][size_t(context)], int(rank));
        }
    }
}

struct BlockRecord {
    std::vector<uint16_t> lumaColours;
    std::vector<uint16_t> uColours;
};

class TileWriter {
public:
    TileWriter(const FilmPlanes& planes)
        : planes_(planes), cols_((planes.width + block - 1) / block), chromaShift_(planes.full444 ? 0 : 1)
    {
        records_.resize(size_t(cols_) * ((planes.height + block - 1) / block));
    }

    std::vector<uint8_t> write(uint32_t& approximated)
    {
        for (uint32_t y = 0; y < planes_.height; y += superblock)
            for (uint32_t x = 0; x < planes_.width; x += superblock)
                partition(x, y, superblock);
        approximated = approximated_;
        return symbols_.finish();
    }

private:
    void partition(uint32_t x, uint32_t y, uint32_t size)
    {
        if (x >= planes_.width || y >= planes_.height)
            return;
        if (size == block) {
            symbols_.put(partition8, partitionNone);
            blockAt(x, y);
            return;
        }
        // A block whose halves both reach past the frame's edges is split without a word.
        const uint32_t half = size / 2;
        if (x + half < planes_.width && y + half < planes_.height) {
            const int level = size == 16 ? 0 : size == 32 ? 1 : 2;
            const int context = (x > 0 ? 2 : 0) + (y > 0 ? 1 : 0); // the neighbours are all smaller
            symbols_.put(partitionSplit[size_t(level * 4 + context)], partitionSplitSymbol);
        }
        partition(x, y, half);
        partition(x + half, y, half);
        partition(x, y + half, half);
        partition(x + half, y + half, half);
    }

    void blockAt(uint32_t x, uint32_t y)
    {
        const uint32_t depth = planes_.depth;
        const uint32_t bc = x / block, br = y / block;
        const BlockRecord* above = br > 0 ? &records_[(br - 1) * cols_ + bc] : nullptr;
        const BlockRecord* left = bc > 0 ? &records_[br * cols_ + bc - 1] : nullptr;
        symbols_.put(skipCdf[(above ? 1 : 0) + (left ? 1 : 0)], 1);
        symbols_.put(keyYModeDcDc, 0);
        symbols_.put(uvModeCflDc, 0);

        std::vector<uint32_t> luma, chroma;
        for (uint32_t r = 0; r < block; ++r)
            for (uint32_t c = 0; c < block; ++c)
                luma.push_back(planes_.y[(y + r) * planes_.width + x + c]);
        const uint32_t side = block >> chromaShift_, cw = planes_.width >> chromaShift_;
        const uint32_t cx = x >> chromaShift_, cy = y >> chromaShift_;
        for (uint32_t r = 0; r < side; ++r)
            for (uint32_t c = 0; c < side; ++c) {
                const size_t i = (cy + r) * cw + cx + c;
                chroma.push_back(uint32_t(planes_.v[i]) << 16 | planes_.u[i]);
            }
        const BlockPalette yp = choosePalette(luma, false, depth);
        const BlockPalette uvp = choosePalette(chroma, true, depth);
        approximated_ += (yp.approximated || uvp.approximated) ? 1 : 0;

        // The above block's palette is offered only inside the superblock row.
        const BlockRecord* cachedAbove = y % superblock ? above : nullptr;
        symbols_.put(hasPaletteY[(above ? 1 : 0) + (left ? 1 : 0)], 1);
        symbols_.put(paletteSizeY, int(yp.colours.size() - 2));
        putColours(symbols_, yp.colours,
                   cacheSize(cachedAbove ? &cachedAbove->lumaColours : nullptr, left ? &left->lumaColours : nullptr),
                   true, depth);
        symbols_.put(hasPaletteUvWithY, 1);
        symbols_.put(paletteSizeUv, int(uvp.colours.size() - 2));
        putColours(symbols_, uvp.colours,
                   cacheSize(cachedAbove ? &cachedAbove->uColours : nullptr, left ? &left->uColours : nullptr), false,
                   depth);
        symbols_.literal(0, 1); // V written whole
        for (const uint16_t v : uvp.second)
            symbols_.literal(v, depth);

        putIndices(symbols_, yp, block, colourIndexY);
        putIndices(symbols_, uvp, side, colourIndexUv);
        records_[br * cols_ + bc] = {yp.colours, uvp.colours};
    }

    const FilmPlanes& planes_;
    uint32_t cols_;
    uint32_t chromaShift_;
    std::vector<BlockRecord> records_;
    SymbolWriter symbols_;
    uint32_t approximated_ = 0;
};

} // namespace

bool writeFilmKeyFrame(const FilmPlanes& planes, FilmFrame& out, std::string& reason)
{
    const std::string size = std::to_string(planes.width) + "x" + std::to_string(planes.height);
    // Sizes whose every block lies inside the frame or reaches past both its edges, which are
    // split without a choice; a block cut by one edge only would need a word the writer has not.
    const bool square = planes.width == planes.height &&
                        (planes.width == 8 || planes.width == 16 || planes.width == 32);
    if (!square && (planes.width == 0 || planes.height == 0 || planes.width % superblock ||
                    planes.height % superblock || planes.width > 4096 || planes.height > 4096)) {
        reason = "a film frame of " + size +
                 " is not written: its sides must be multiples of 64 up to 4096, or one square of 8, 16 or 32";
        return false;
    }
    if (planes.depth != 8 && planes.depth != 10) {
        reason = "a film frame of " + std::to_string(planes.depth) + " bits is not written: 8 or 10";
        return false;
    }
    const uint32_t shift = planes.full444 ? 0 : 1;
    const size_t chroma = size_t(planes.width >> shift) * (planes.height >> shift);
    if (planes.y.size() != size_t(planes.width) * planes.height || planes.u.size() != chroma ||
        planes.v.size() != chroma) {
        reason = "the film frame's planes do not hold its size";
        return false;
    }
    const uint32_t top = (1u << planes.depth) - 1;
    for (const std::vector<uint16_t>* plane : {&planes.y, &planes.u, &planes.v})
        if (std::any_of(plane->begin(), plane->end(), [top](uint16_t v) { return v > top; })) {
            reason = "the film frame holds samples past its " + std::to_string(planes.depth) + " bits";
            return false;
        }
    out = {};
    appendObu(out.data, obuTemporalDelimiter, {});
    appendObu(out.data, obuSequenceHeader, sequenceHeader(planes));
    std::vector<uint8_t> frame = frameHeader(planes.width, planes.height);
    TileWriter tile(planes);
    const std::vector<uint8_t> symbols = tile.write(out.blocksApproximated);
    frame.insert(frame.end(), symbols.begin(), symbols.end());
    appendObu(out.data, obuFrame, frame);
    return true;
}

std::vector<uint8_t> writeIvf(const std::vector<std::vector<uint8_t>>& frames, uint32_t width, uint32_t height,
                              uint32_t rate)
{
    std::vector<uint8_t> out = {'D', 'K', 'I', 'F', 0, 0, 32, 0, 'A', 'V', '0', '1'};
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    put(width, 2);
    put(height, 2);
    put(rate, 4);
    put(1, 4);
    put(frames.size(), 4);
    put(0, 4);
    for (size_t n = 0; n < frames.size(); ++n) {
        put(frames[n].size(), 4);
        put(n, 8);
        out.insert(out.end(), frames[n].begin(), frames[n].end());
    }
    return out;
}

FilmPlanes filmPlanesFromRgb(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height)
{
    FilmPlanes p{width,
                 height,
                 8,
                 false,
                 std::vector<uint16_t>(size_t(width) * height),
                 std::vector<uint16_t>(size_t(width / 2) * (height / 2)),
                 std::vector<uint16_t>(size_t(width / 2) * (height / 2))};
    constexpr double kr = 0.2126, kb = 0.0722, kg = 1.0 - kr - kb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* px = &rgb[3 * (size_t(y) * width + x)];
            const double r = px[0] / 255.0, g = px[1] / 255.0, b = px[2] / 255.0;
            const double l = kr * r + kg * g + kb * b;
            p.y[size_t(y) * width + x] = uint16_t(std::lround(16 + 219 * l));
            if (x % 2 == 0 && y % 2 == 0) {
                const size_t i = size_t(y / 2) * (width / 2) + x / 2;
                p.u[i] = uint16_t(std::lround(128 + 224 * (b - l) / (2 * (1 - kb))));
                p.v[i] = uint16_t(std::lround(128 + 224 * (r - l) / (2 * (1 - kr))));
            }
        }
    return p;
}

} // namespace qv
