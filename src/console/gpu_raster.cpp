#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/gpu.h"

namespace qv {

namespace {

constexpr int8_t ditherOffsets[4][4] = {
    {-4, 0, -3, 1},
    {2, -2, 3, -1},
    {-3, 1, -4, 0},
    {3, -1, 2, -2},
};

// The dither offsets of eight pixels side by side: [y & 3][x & 3] for the first pixel at
// (x, y).
struct DitherLanes {
    int16_t offsets[4][4][8];
    constexpr DitherLanes() : offsets()
    {
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                for (uint32_t lane = 0; lane < 8; ++lane)
                    offsets[y][x][lane] = ditherOffsets[y][(x + lane) & 3];
    }
};
constexpr DitherLanes ditherLanes;

// The first n of eight 16-bit lanes set, for n = 0 to 8.
struct LeadingLanes {
    uint16_t masks[9][8];
    constexpr LeadingLanes() : masks()
    {
        for (uint32_t n = 0; n <= 8; ++n)
            for (uint32_t lane = 0; lane < 8; ++lane)
                masks[n][lane] = lane < n ? 0xFFFF : 0;
    }
};
constexpr LeadingLanes leadingLanes;

__m128i loadLanes(const void* from)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// a where the lane of mask is set, else b.
__m128i selectLanes(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The number of bits set in each byte value. A table, as the baseline instruction set has
// no population count and the compiler's fallback is a library call.
struct BitCounts {
    uint8_t counts[256];
    constexpr BitCounts() : counts()
    {
        for (uint32_t i = 1; i < 256; ++i)
            counts[i] = uint8_t(counts[i >> 1] + (i & 1));
    }
};
constexpr BitCounts bitCounts;

// How many of the eight 16-bit lanes of mask (each all set or all clear) are set.
uint32_t lanesSet(__m128i mask)
{
    return bitCounts.counts[_mm_movemask_epi8(_mm_packs_epi16(mask, _mm_setzero_si128()))];
}

// Eight interpolated 8-bit components from a 12-fraction-bit accumulator and its steps
// to lanes 0-3 and 4-7.
__m128i componentLanes(uint32_t accumulator, __m128i stepsLow, __m128i stepsHigh)
{
    const __m128i start = _mm_set1_epi32(int32_t(accumulator));
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i low = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(start, stepsLow), 12), byte);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(start, stepsHigh), 12), byte);
    return _mm_packs_epi32(low, high);
}

// A gradient's steps to lanes 0-3 and 4-7, wrapping as the scalar sums do.
void laneSteps(uint32_t step, __m128i& low, __m128i& high)
{
    low = _mm_setr_epi32(0, int32_t(step), int32_t(2 * step), int32_t(3 * step));
    high = _mm_add_epi32(low, _mm_set1_epi32(int32_t(4 * step)));
}

uint32_t clampComponent(int32_t value)
{
    return uint32_t(std::clamp(value, 0, 255));
}

// A pixel on its way to the per-pixel stage: 8-bit red, green and blue, whether it is
// blended and whether it sets the mask bit; or transparent.
constexpr uint32_t blendedPixel = 1u << 24;
constexpr uint32_t maskedPixel = 1u << 25;
constexpr uint32_t transparentPixel = 1u << 31;

uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// Modulation of a texel's 5-bit component t by the primitive's component c (128 leaves
// it as it is): min(255, (t * 8 * c) >> 7), looked up at c << 5 | t.
struct ModulationTable {
    uint8_t values[256 * 32];
    constexpr ModulationTable() : values()
    {
        for (uint32_t c = 0; c < 256; ++c)
            for (uint32_t t = 0; t < 32; ++t)
                values[c << 5 | t] = uint8_t(std::min<uint32_t>(255, (t * 8 * c) >> 7));
    }
};
constexpr ModulationTable modulation;

// A texel's colour, modulated unless the primitive is raw; texels with bit 15 are
// blended and set the mask bit.
[[gnu::always_inline]] inline uint32_t texelPixel(uint16_t t, uint32_t r, uint32_t g, uint32_t b, bool raw)
{
    if (t == 0)
        return transparentPixel;
    const uint32_t flags = (t & 0x8000) ? blendedPixel | maskedPixel : 0;
    const uint32_t tr = t & 0x1F, tg = (t >> 5) & 0x1F, tb = (t >> 10) & 0x1F;
    if (raw)
        return packPixel(tr << 3, tg << 3, tb << 3) | flags;
    return packPixel(modulation.values[r << 5 | tr], modulation.values[g << 5 | tg], modulation.values[b << 5 | tb]) |
           flags;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// One edge function E(x) = a * x + c(y), inside where E >= 0.
struct Edge {
    int32_t startX, startY, endX, endY, bias;
};

// An edge walked down the rows from one: c(y) and floor(c(y) / |a|), the x where E
// changes sign, stepped a row at a time by whole quotient and remainder rather than
// divided anew on every row.
class EdgeWalk {
public:
    EdgeWalk(const Edge& e, int32_t y)
        : a(-int64_t(e.endY - e.startY)), d(a < 0 ? -a : a), step(e.endX - e.startX),
          c(int64_t(y - e.startY) * step + int64_t(e.startX) * (e.endY - e.startY) + e.bias)
    {
        if (d == 0) {
            // A level edge has no quotient; one its remainder (0) never reaches leaves it
            // still.
            d = INT64_MAX;
            return;
        }
        quotient = floorDiv(c, d);
        remainder = c - quotient * d;
        stepQuotient = floorDiv(step, d);
        stepRemainder = step - stepQuotient * d;
    }

    // Narrows [left, right] to the x where the edge holds on the row walked to.
    void clip(int32_t& left, int32_t& right) const
    {
        if (a == 0) {
            if (c < 0)
                right = left - 1;
        } else if (a > 0) {
            left = int32_t(std::max<int64_t>(left, -quotient));
        } else {
            right = int32_t(std::min<int64_t>(right, quotient));
        }
    }

    void nextRow()
    {
        c += step;
        quotient += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= d) {
            remainder -= d;
            ++quotient;
        }
    }

private:
    int64_t a, d, step, c;
    int64_t quotient = 0, remainder = 0, stepQuotient = 0, stepRemainder = 0;
};

// Top-left rule: an edge running up, or flat and to the right, keeps its pixels.
int32_t edgeBias(int32_t dx, int32_t dy)
{
    return (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;
}

// An interpolated attribute in 12 fraction bits: value = dx * x + dy * y + base.
struct Gradient {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t base = 0;

    uint32_t at(int32_t x, int32_t y) const
    {
        return uint32_t(dx) * uint32_t(x) + uint32_t(dy) * uint32_t(y) + uint32_t(base);
    }
};

} // namespace

struct Gpu::TriangleSetup {
    DrawVertex p[3];
    Edge edges[3];
    Gradient r, g, b, u, v;
    int32_t xmin, xmax, ymin, ymax;
    uint32_t flatR, flatG, flatB;
};

// The per-pixel stage of one draw, run over a run of packed pixels on one row inside
// the drawing area, with the GPU's state held in locals and its counts added back when
// the draw ends. Past the dither the components are worked in their five kept bits: the
// blend equations scaled down by 8 give the same results.
struct Gpu::PixelWriter {
    using RunFunction = void (*)(PixelWriter& pen, int32_t x, int32_t y, const uint32_t* run, int32_t count);

    Gpu& gpu;
    uint16_t* const pixels;
    uint32_t* const uploadMap;
    int32_t* const provenanceMap;
    const int32_t provenanceId;
    const bool maskCheck;
    const uint16_t forcedMask;
    RunFunction runFunction;
    // What a draw's pixels came to. A loop keeps one of its own in locals and adds it
    // here once: counts read and written back through the writer at every group would
    // chain each group's to the last through memory.
    struct Tally {
        uint64_t plotted = 0;
        uint64_t black = 0;
        uint64_t refused = 0;

        void add(const Tally& other)
        {
            plotted += other.plotted;
            black += other.black;
            refused += other.refused;
        }
    };
    Tally tally;

    PixelWriter(Gpu& unit, bool dither, uint32_t blend)
        : gpu(unit), pixels(unit.vram.data()), uploadMap(unit.uploadMap), provenanceMap(unit.provenanceMap.get()),
          provenanceId(unit.provenanceId), maskCheck(unit.draw.maskCheck), forcedMask(unit.draw.maskSet ? 0x8000 : 0)
    {
        static constexpr RunFunction functions[2][5] = {
            {&PixelWriter::writeRun<false, 0>, &PixelWriter::writeRun<false, 1>, &PixelWriter::writeRun<false, 2>,
             &PixelWriter::writeRun<false, 3>, &PixelWriter::writeRun<false, 4>},
            {&PixelWriter::writeRun<true, 0>, &PixelWriter::writeRun<true, 1>, &PixelWriter::writeRun<true, 2>,
             &PixelWriter::writeRun<true, 3>, &PixelWriter::writeRun<true, 4>},
        };
        runFunction = functions[dither ? 1 : 0][blend <= 4 ? blend : 0];
    }
    ~PixelWriter()
    {
        gpu.counts.pixelsPlotted += tally.plotted;
        gpu.counts.blackPixels += tally.black;
        gpu.counts.maskRefused += tally.refused;
    }

    // Writes count pixels from (x, y) rightwards, all in one 64-pixel tile, and counts
    // those plotted in the tile.
    void write(int32_t x, int32_t y, const uint32_t* run, int32_t count)
    {
        const uint64_t before = tally.plotted;
        runFunction(*this, x, y, run, count);
        gpu.counts.tiles[(y >> 5) << 4 | x >> 6] += tally.plotted - before;
    }

    // The per-pixel stage for one pixel anywhere (lines): the drawing area and skipped lines
    // first, then the stage the runs share.
    void plotPixel(int32_t x, int32_t y, uint32_t pixel)
    {
        const GpuDrawState& draw = gpu.draw;
        if (x < draw.areaX1 || x > draw.areaX2 || y < draw.areaY1 || y > draw.areaY2)
            return;
        if (gpu.skipLines && (y & 1) == gpu.skipParity)
            return;
        write(x, y, &pixel, 1);
    }

    // Eight pixels from video memory index `index` rightwards, of which the first n
    // exist: 8-bit components, the lanes that blend, the mask bits they set and the lanes
    // drawn (not transparent, and none from n on). The same per-pixel stage as writeRun,
    // eight pixels at a time, counted into `into`; returns how many it plotted. Lanes not drawn are written
    // back as they were, so a short group inside its row is worked in place; only one
    // that would run past the row's end goes through a copy.
    template <bool Maps>
    [[gnu::always_inline]] uint32_t writeGroup(uint32_t index, int32_t n, __m128i r, __m128i g, __m128i b,
                                               __m128i blended, __m128i maskBits, __m128i drawn, __m128i dither,
                                               uint32_t blend, Tally& into)
    {
        uint16_t* target = pixels + index;
        alignas(16) uint16_t spare[8] = {};
        const bool copied = (index & 1023) + 8 > 1024;
        if (copied) {
            std::memcpy(spare, target, size_t(n) * 2);
            target = spare;
        }
        const __m128i old = loadLanes(target);
        if (maskCheck) {
            const __m128i guarded = _mm_and_si128(drawn, _mm_srai_epi16(old, 15));
            into.refused += lanesSet(guarded);
            drawn = _mm_andnot_si128(guarded, drawn);
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi16(255);
        r = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(_mm_add_epi16(r, dither), zero), top), 3);
        g = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(_mm_add_epi16(g, dither), zero), top), 3);
        b = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(_mm_add_epi16(b, dither), zero), top), 3);
        if (blend != 0) {
            const __m128i five = _mm_set1_epi16(0x1F);
            const __m128i br = _mm_and_si128(old, five);
            const __m128i bg = _mm_and_si128(_mm_srli_epi16(old, 5), five);
            const __m128i bb = _mm_and_si128(_mm_srli_epi16(old, 10), five);
            __m128i mr, mg, mb;
            switch (blend) {
            case 1:
                mr = _mm_srli_epi16(_mm_add_epi16(br, r), 1);
                mg = _mm_srli_epi16(_mm_add_epi16(bg, g), 1);
                mb = _mm_srli_epi16(_mm_add_epi16(bb, b), 1);
                break;
            case 2:
                mr = _mm_min_epi16(_mm_add_epi16(br, r), five);
                mg = _mm_min_epi16(_mm_add_epi16(bg, g), five);
                mb = _mm_min_epi16(_mm_add_epi16(bb, b), five);
                break;
            case 3:
                mr = _mm_subs_epu16(br, r);
                mg = _mm_subs_epu16(bg, g);
                mb = _mm_subs_epu16(bb, b);
                break;
            default:
                mr = _mm_min_epi16(_mm_add_epi16(br, _mm_srli_epi16(r, 2)), five);
                mg = _mm_min_epi16(_mm_add_epi16(bg, _mm_srli_epi16(g, 2)), five);
                mb = _mm_min_epi16(_mm_add_epi16(bb, _mm_srli_epi16(b, 2)), five);
                break;
            }
            r = selectLanes(blended, mr, r);
            g = selectLanes(blended, mg, g);
            b = selectLanes(blended, mb, b);
        }
        const __m128i colour = _mm_or_si128(r, _mm_or_si128(_mm_slli_epi16(g, 5), _mm_slli_epi16(b, 10)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), selectLanes(drawn, _mm_or_si128(colour, maskBits), old));
        // The lanes drawn in the low byte of one mask, those drawn black in the high byte.
        const uint32_t lanes = uint32_t(
            _mm_movemask_epi8(_mm_packs_epi16(drawn, _mm_and_si128(drawn, _mm_cmpeq_epi16(colour, zero)))));
        const uint32_t plottedHere = bitCounts.counts[lanes & 0xFF];
        into.plotted += plottedHere;
        into.black += bitCounts.counts[lanes >> 8];
        if constexpr (Maps) {
            // One bit of each lane's two in the byte mask.
            for (uint32_t bits = uint32_t(_mm_movemask_epi8(drawn)) & 0x5555; bits != 0; bits &= bits - 1) {
                const uint32_t at = index + uint32_t(__builtin_ctz(bits)) / 2;
                if (uploadMap)
                    uploadMap[at] = 0;
                if (provenanceMap)
                    provenanceMap[at] = provenanceId;
            }
        }
        if (copied)
            std::memcpy(pixels + index, spare, size_t(n) * 2);
        return plottedHere;
    }

    template <bool Dither, int Blend>
    static void writeRun(PixelWriter& pen, int32_t x, int32_t y, const uint32_t* run, int32_t count)
    {
        // Locals, so that the stores into video memory and the maps do not make the
        // compiler read the writer's fields again for every pixel.
        uint16_t* const vram = pen.pixels;
        uint32_t* const uploads = pen.uploadMap;
        int32_t* const provenance = pen.provenanceMap;
        const int32_t id = pen.provenanceId;
        const bool check = pen.maskCheck;
        const uint32_t forced = pen.forcedMask;
        Tally here;
        const uint32_t rowBase = Vram::index(0, uint32_t(y));
        const int8_t* offsets = ditherOffsets[y & 3];
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t entry = run[i];
            if (entry & transparentPixel)
                continue;
            const uint32_t index = rowBase | (uint32_t(x + i) & 1023);
            const uint32_t old = vram[index];
            if (check && (old & 0x8000)) {
                ++here.refused;
                continue;
            }
            uint32_t r = entry & 0xFF, g = (entry >> 8) & 0xFF, b = (entry >> 16) & 0xFF;
            if constexpr (Dither) {
                const int32_t offset = offsets[(x + i) & 3];
                r = clampComponent(int32_t(r) + offset);
                g = clampComponent(int32_t(g) + offset);
                b = clampComponent(int32_t(b) + offset);
            }
            r >>= 3;
            g >>= 3;
            b >>= 3;
            if (Blend != 0 && (entry & blendedPixel)) {
                const uint32_t br = old & 0x1F, bg = (old >> 5) & 0x1F, bb = (old >> 10) & 0x1F;
                if constexpr (Blend == 1) {
                    r = (br + r) >> 1;
                    g = (bg + g) >> 1;
                    b = (bb + b) >> 1;
                } else if constexpr (Blend == 2) {
                    r = std::min(31u, br + r);
                    g = std::min(31u, bg + g);
                    b = std::min(31u, bb + b);
                } else if constexpr (Blend == 3) {
                    r = br > r ? br - r : 0;
                    g = bg > g ? bg - g : 0;
                    b = bb > b ? bb - b : 0;
                } else {
                    r = std::min(31u, br + (r >> 2));
                    g = std::min(31u, bg + (g >> 2));
                    b = std::min(31u, bb + (b >> 2));
                }
            }
            const uint32_t colour = b << 10 | g << 5 | r;
            ++here.plotted;
            here.black += colour == 0;
            if (uploads)
                uploads[index] = 0;
            vram[index] = uint16_t(colour | ((entry & maskedPixel) ? 0x8000 : forced));
            if (provenance)
                provenance[index] = id;
        }
        pen.tally.add(here);
    }
};

uint16_t Gpu::fetchTexel(const DrawCmd& cmd, uint32_t u, uint32_t v) const
{
    const uint32_t wu = (u & ~(uint32_t(draw.windowMaskX) << 3)) |
                        (uint32_t(draw.windowOffsetX & draw.windowMaskX) << 3);
    const uint32_t wv = (v & ~(uint32_t(draw.windowMaskY) << 3)) |
                        (uint32_t(draw.windowOffsetY & draw.windowMaskY) << 3);
    const uint32_t row = cmd.pageY + wv;
    switch (cmd.depth) {
    case 1: return clut[(vram.at(cmd.pageX + (wu >> 2), row) >> ((u & 3) * 4)) & 0xF];
    case 2: return clut[(vram.at(cmd.pageX + (wu >> 1), row) >> ((u & 1) * 8)) & 0xFF];
    default: return vram.at(cmd.pageX + wu, row);
    }
}

const Gpu::TexelLayout& Gpu::texelLayout(const DrawCmd& cmd)
{
    const uint32_t key = uint32_t(cmd.depth) | uint32_t(cmd.pageX >> 6) << 2 | uint32_t(cmd.pageY >> 8) << 6 |
                         uint32_t(draw.windowMaskX) << 7 | uint32_t(draw.windowMaskY) << 12 |
                         uint32_t(draw.windowOffsetX) << 17 | uint32_t(draw.windowOffsetY) << 22;
    if (layout.key == key)
        return layout;
    const uint32_t shift = cmd.depth == 1 ? 2 : cmd.depth == 2 ? 1 : 0;
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t wu = (c & ~(uint32_t(draw.windowMaskX) << 3)) |
                            (uint32_t(draw.windowOffsetX & draw.windowMaskX) << 3);
        const uint32_t wv = (c & ~(uint32_t(draw.windowMaskY) << 3)) |
                            (uint32_t(draw.windowOffsetY & draw.windowMaskY) << 3);
        layout.column[c] = uint16_t((cmd.pageX + (wu >> shift)) & 1023);
        layout.row[c] = ((cmd.pageY + wv) & 511) << 10;
    }
    layout.key = key;
    return layout;
}

bool Gpu::clutHolds(const DrawCmd& cmd) const
{
    const uint32_t n = cmd.depth == 1 ? 16 : 256;
    return clutEntries >= n && clutX == cmd.clutX && clutY == cmd.clutY;
}

uint16_t Gpu::paletteEntry(const DrawCmd& cmd, uint32_t i) const
{
    return clutHolds(cmd) ? clut[i] : vram.at(cmd.clutX + i, cmd.clutY);
}

void Gpu::loadClut(const DrawCmd& cmd)
{
    if (clutHolds(cmd))
        return;
    const uint32_t n = cmd.depth == 1 ? 16 : 256;
    for (uint32_t i = 0; i < n; ++i)
        clut[i] = vram.at(cmd.clutX + i, cmd.clutY);
    clutX = cmd.clutX;
    clutY = cmd.clutY;
    clutEntries = n;
}

void Gpu::takeInExtent(int32_t x, int32_t y)
{
    counts.leastX = std::min(counts.leastX, x);
    counts.greatestX = std::max(counts.greatestX, x);
    counts.leastY = std::min(counts.leastY, y);
    counts.greatestY = std::max(counts.greatestY, y);
}

void Gpu::rasterTriangle(const DrawCmd& cmd, int i0, int i1, int i2)
{
    TriangleSetup s;
    s.p[0] = cmd.vertices[i0];
    s.p[1] = cmd.vertices[i1];
    s.p[2] = cmd.vertices[i2];
    for (const DrawVertex& p : s.p)
        takeInExtent(p.x, p.y);
    int32_t area = (s.p[1].x - s.p[0].x) * (s.p[2].y - s.p[0].y) - (s.p[2].x - s.p[0].x) * (s.p[1].y - s.p[0].y);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(s.p[1], s.p[2]);
        area = -area;
    }
    const DrawVertex* p = s.p;
    s.xmin = std::max(std::min({p[0].x, p[1].x, p[2].x}), draw.areaX1);
    s.xmax = std::min(std::max({p[0].x, p[1].x, p[2].x}), draw.areaX2);
    s.ymin = std::max(std::min({p[0].y, p[1].y, p[2].y}), draw.areaY1);
    s.ymax = std::min(std::max({p[0].y, p[1].y, p[2].y}), draw.areaY2);
    if (s.xmax < s.xmin || s.ymax < s.ymin || s.xmax - s.xmin > 1023 || s.ymax - s.ymin > 511)
        return;
    static constexpr int edgeEnds[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (int e = 0; e < 3; ++e) {
        const DrawVertex& from = p[edgeEnds[e][0]];
        const DrawVertex& to = p[edgeEnds[e][1]];
        s.edges[e] = {from.x, from.y, to.x, to.y, edgeBias(to.x - from.x, to.y - from.y)};
    }

    // The reference vertex is chosen among the vertices as passed, before any swap.
    const DrawVertex& a = cmd.vertices[i0];
    const DrawVertex& b = cmd.vertices[i1];
    const DrawVertex& c = cmd.vertices[i2];
    const DrawVertex& ref = a.x < b.x ? (c.x < a.x ? c : a) : (c.x <= b.x ? c : b);
    auto gradient = [&](auto attribute) {
        const int64_t a0 = attribute(p[0]), a1 = attribute(p[1]), a2 = attribute(p[2]);
        Gradient grad;
        grad.dx = int32_t(((a1 - a0) * (p[2].y - p[1].y) - (a2 - a1) * (p[1].y - p[0].y)) * 4096 / area);
        grad.dy = int32_t(((a2 - a1) * (p[1].x - p[0].x) - (a1 - a0) * (p[2].x - p[1].x)) * 4096 / area);
        grad.base = int32_t(uint32_t(attribute(ref)) * 4096 - uint32_t(grad.dx) * uint32_t(ref.x) -
                            uint32_t(grad.dy) * uint32_t(ref.y) + 2048);
        return grad;
    };
    if (cmd.shaded) {
        s.r = gradient([](const DrawVertex& q) { return int32_t(q.r); });
        s.g = gradient([](const DrawVertex& q) { return int32_t(q.g); });
        s.b = gradient([](const DrawVertex& q) { return int32_t(q.b); });
    }
    if (cmd.depth != 0) {
        s.u = gradient([](const DrawVertex& q) { return int32_t(q.u); });
        s.v = gradient([](const DrawVertex& q) { return int32_t(q.v); });
    }
    s.flatR = a.r;
    s.flatG = a.g;
    s.flatB = a.b;

    if (uploadMap || provenanceMap)
        fillTriangleOf<true>(cmd, s);
    else
        fillTriangleOf<false>(cmd, s);
}

template <bool Maps>
void Gpu::fillTriangleOf(const DrawCmd& cmd, const TriangleSetup& s)
{
    switch (cmd.depth * 2 + (cmd.shaded ? 1 : 0)) {
    case 0: fillTriangle<0, false, Maps>(cmd, s); break;
    case 1: fillTriangle<0, true, Maps>(cmd, s); break;
    case 2: fillTriangle<1, false, Maps>(cmd, s); break;
    case 3: fillTriangle<1, true, Maps>(cmd, s); break;
    case 4: fillTriangle<2, false, Maps>(cmd, s); break;
    case 5: fillTriangle<2, true, Maps>(cmd, s); break;
    case 6: fillTriangle<3, false, Maps>(cmd, s); break;
    default: fillTriangle<3, true, Maps>(cmd, s); break;
    }
}

// Walks the triangle row by row over the exact span where all three edge functions
// hold, eight pixels at a time: the attributes stepped by their x gradients, the texels
// fetched, and the pixels written in the same pass.
template <int Depth, bool Shaded, bool Maps>
void Gpu::fillTriangle(const DrawCmd& cmd, const TriangleSetup& s)
{
    PixelWriter pen(*this, cmd.dither, cmd.blend);
    const bool raw = cmd.raw;
    const uint32_t blend = cmd.blend <= 4 ? cmd.blend : 0;
    const uint16_t* columns = nullptr;
    const uint32_t* rows = nullptr;
    if constexpr (Depth != 0) {
        const TexelLayout& texture = texelLayout(cmd);
        columns = texture.column;
        rows = texture.row;
    }
    const uint32_t stepR = uint32_t(s.r.dx), stepG = uint32_t(s.g.dx), stepB = uint32_t(s.b.dx);
    const uint32_t stepU = uint32_t(s.u.dx), stepV = uint32_t(s.v.dx);
    __m128i stepsR[2], stepsG[2], stepsB[2];
    laneSteps(stepR, stepsR[0], stepsR[1]);
    laneSteps(stepG, stepsG[0], stepsG[1]);
    laneSteps(stepB, stepsB[0], stepsB[1]);
    const __m128i flatR = _mm_set1_epi16(int16_t(s.flatR));
    const __m128i flatG = _mm_set1_epi16(int16_t(s.flatG));
    const __m128i flatB = _mm_set1_epi16(int16_t(s.flatB));
    const __m128i forced = _mm_set1_epi16(int16_t(pen.forcedMask));
    const __m128i allLanes = _mm_set1_epi16(-1);
    const __m128i topBit = _mm_set1_epi16(int16_t(0x8000));
    const __m128i five = _mm_set1_epi16(0x1F);
    const uint16_t* texels = vram.data();
    const uint16_t* palette = clut;
    PixelWriter::Tally tally;
    EdgeWalk edges[3] = {{s.edges[0], s.ymin}, {s.edges[1], s.ymin}, {s.edges[2], s.ymin}};
    for (int32_t y = s.ymin; y <= s.ymax; ++y) {
        int32_t left = s.xmin;
        int32_t right = s.xmax;
        for (EdgeWalk& edge : edges) {
            edge.clip(left, right);
            edge.nextRow();
        }
        if (skipLines && (y & 1) == skipParity)
            continue;
        uint32_t r = s.r.at(left, y), g = s.g.at(left, y), b = s.b.at(left, y);
        uint32_t u = s.u.at(left, y), v = s.v.at(left, y);
        const uint32_t rowBase = Vram::index(0, uint32_t(y));
        // The span in runs that stay inside one 64-pixel-wide tile, for the tile counts.
        for (int32_t x = left; x <= right;) {
            const int32_t count = std::min(right, x | 63) - x + 1;
            uint32_t tilePlotted = 0;
            for (int32_t i = 0; i < count; i += 8) {
                const int32_t n = std::min(8, count - i);
                const int32_t groupX = x + i;
                __m128i cr = flatR, cg = flatG, cb = flatB;
                if constexpr (Shaded) {
                    cr = componentLanes(r, stepsR[0], stepsR[1]);
                    cg = componentLanes(g, stepsG[0], stepsG[1]);
                    cb = componentLanes(b, stepsB[0], stepsB[1]);
                    r += uint32_t(n) * stepR;
                    g += uint32_t(n) * stepG;
                    b += uint32_t(n) * stepB;
                }
                __m128i blended, maskBits, drawn;
                if constexpr (Depth == 0) {
                    blended = allLanes;
                    maskBits = forced;
                    drawn = loadLanes(leadingLanes.masks[n]);
                } else {
                    auto fetch = [&]() -> int {
                        const uint32_t tu = (u >> 12) & 0xFF;
                        const uint32_t at = rows[(v >> 12) & 0xFF] | columns[tu];
                        u += stepU;
                        v += stepV;
                        if constexpr (Depth == 1)
                            return palette[(texels[at] >> ((tu & 3) * 4)) & 0xF];
                        else if constexpr (Depth == 2)
                            return palette[(texels[at] >> ((tu & 1) * 8)) & 0xFF];
                        else
                            return texels[at];
                    };
                    // All eight lanes, straight into the register (eight narrow stores
                    // read back as one wide load would stall on the store buffer); the
                    // lanes past n read texels inside video memory and are not drawn.
                    const uint32_t groupU = u, groupV = v;
                    __m128i t = _mm_cvtsi32_si128(fetch());
                    t = _mm_insert_epi16(t, fetch(), 1);
                    t = _mm_insert_epi16(t, fetch(), 2);
                    t = _mm_insert_epi16(t, fetch(), 3);
                    t = _mm_insert_epi16(t, fetch(), 4);
                    t = _mm_insert_epi16(t, fetch(), 5);
                    t = _mm_insert_epi16(t, fetch(), 6);
                    t = _mm_insert_epi16(t, fetch(), 7);
                    u = groupU + uint32_t(n) * stepU;
                    v = groupV + uint32_t(n) * stepV;
                    blended = _mm_srai_epi16(t, 15);
                    maskBits = selectLanes(blended, topBit, forced);
                    drawn = _mm_andnot_si128(_mm_cmpeq_epi16(t, _mm_setzero_si128()), loadLanes(leadingLanes.masks[n]));
                    const __m128i tr = _mm_and_si128(t, five);
                    const __m128i tg = _mm_and_si128(_mm_srli_epi16(t, 5), five);
                    const __m128i tb = _mm_and_si128(_mm_srli_epi16(t, 10), five);
                    if (raw) {
                        cr = _mm_slli_epi16(tr, 3);
                        cg = _mm_slli_epi16(tg, 3);
                        cb = _mm_slli_epi16(tb, 3);
                    } else {
                        // min(255, t * 8 * c >> 7), the products fitting in 16 bits.
                        const __m128i top = _mm_set1_epi16(255);
                        cr = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(tr, cr), 4), top);
                        cg = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(tg, cg), 4), top);
                        cb = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(tb, cb), 4), top);
                    }
                }
                const __m128i dither = cmd.dither ? loadLanes(ditherLanes.offsets[y & 3][groupX & 3])
                                                  : _mm_setzero_si128();
                tilePlotted += pen.writeGroup<Maps>(rowBase | (uint32_t(groupX) & 1023), n, cr, cg, cb, blended,
                                                    maskBits, drawn, dither, blend, tally);
            }
            counts.tiles[(y >> 5) << 4 | x >> 6] += tilePlotted;
            x += count;
        }
    }
    pen.tally.add(tally);
}

void Gpu::rasterLine(const DrawCmd& cmd)
{
    const DrawVertex& v0 = cmd.vertices[0];
    const DrawVertex& v1 = cmd.vertices[1];
    const bool forward = v0.x < v1.x || (v0.x == v1.x && v0.y == v1.y);
    const DrawVertex& start = forward ? v0 : v1;
    const DrawVertex& end = forward ? v1 : v0;
    const int64_t dx = end.x - start.x;
    const int64_t dy = end.y - start.y;
    if (std::abs(dx) >= 1024 || std::abs(dy) >= 512)
        return;
    PixelWriter pen(*this, cmd.dither, cmd.blend);
    const uint32_t flat = packPixel(start.r, start.g, start.b) | blendedPixel;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) {
        pen.plotPixel(start.x, start.y, flat);
        return;
    }
    auto step = [n](int64_t d) { return (d * (int64_t(1) << 32) + (d < 0 ? 1 - n : n - 1)) / n; };
    const int64_t stepX = step(dx);
    const int64_t stepY = step(dy);
    int64_t x = start.x * (int64_t(1) << 32) + 0x7FFFFC00;
    int64_t y = start.y * (int64_t(1) << 32) + 0x80000000 - (stepY < 0 ? 1024 : 0);
    const int32_t stepR = int32_t((end.r - start.r) * 4096 / n);
    const int32_t stepG = int32_t((end.g - start.g) * 4096 / n);
    const int32_t stepB = int32_t((end.b - start.b) * 4096 / n);
    int32_t r = start.r * 4096 + 2048, g = start.g * 4096 + 2048, b = start.b * 4096 + 2048;
    auto component = [](int32_t accumulator) {
        return accumulator < 0 ? 0u : accumulator >= 0x100000 ? 255u : uint32_t(accumulator >> 12);
    };
    for (int64_t i = 0; i <= n; ++i) {
        const uint32_t pixel = cmd.shaded ? packPixel(component(r), component(g), component(b)) | blendedPixel : flat;
        pen.plotPixel(int32_t(x >> 32), int32_t(y >> 32), pixel);
        x += stepX;
        y += stepY;
        r += stepR;
        g += stepG;
        b += stepB;
    }
}

void Gpu::rasterRectangle(const DrawCmd& cmd)
{
    const DrawVertex& corner = cmd.vertices[0];
    takeInExtent(corner.x, corner.y);
    takeInExtent(corner.x + cmd.width, corner.y + cmd.height);
    if (cmd.width == 0 || cmd.height == 0)
        return;
    PixelWriter pen(*this, false, cmd.blend);
    // Only the rows and columns inside the drawing area can be plotted.
    const int32_t firstRow = std::max(0, draw.areaY1 - corner.y);
    const int32_t lastRow = std::min(int32_t(cmd.height) - 1, draw.areaY2 - corner.y);
    const int32_t firstColumn = std::max(0, draw.areaX1 - corner.x);
    const int32_t lastColumn = std::min(int32_t(cmd.width) - 1, draw.areaX2 - corner.x);
    const uint32_t flat = packPixel(corner.r, corner.g, corner.b) | blendedPixel;
    uint32_t run[64];
    for (int32_t i = firstRow; i <= lastRow; ++i) {
        const int32_t y = corner.y + i;
        if (skipLines && (y & 1) == skipParity)
            continue;
        for (int32_t j = firstColumn; j <= lastColumn;) {
            const int32_t x = corner.x + j;
            const int32_t count = std::min(lastColumn - j, (x | 63) - x) + 1;
            for (int32_t k = 0; k < count; ++k) {
                if (cmd.depth == 0) {
                    run[k] = flat;
                    continue;
                }
                const uint32_t u = uint32_t(corner.u + (cmd.flipX ? 1 - (j + k) : j + k)) & 0xFF;
                const uint32_t v = uint32_t(corner.v + (cmd.flipY ? -i : i)) & 0xFF;
                run[k] = texelPixel(fetchTexel(cmd, u, v), corner.r, corner.g, corner.b, cmd.raw);
            }
            pen.write(x, y, run, count);
            j += count;
        }
    }
}

} // namespace qv
