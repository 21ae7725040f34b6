#include <algorithm>
#include <cstdlib>

#include "console/gpu.h"

namespace qv {

namespace {

constexpr int8_t ditherOffsets[4][4] = {
    {-4, 0, -3, 1},
    {2, -2, 3, -1},
    {-3, 1, -4, 0},
    {3, -1, 2, -2},
};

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

    // Narrows [left, right] to the x where the edge holds on row y.
    void clip(int32_t y, int32_t& left, int32_t& right) const
    {
        const int64_t a = -int64_t(endY - startY);
        const int64_t c = int64_t(y - startY) * (endX - startX) + int64_t(startX) * (endY - startY) + bias;
        if (a == 0) {
            if (c < 0)
                right = left - 1;
        } else if (a > 0) {
            left = int32_t(std::max<int64_t>(left, -floorDiv(c, a)));
        } else {
            right = int32_t(std::min<int64_t>(right, floorDiv(c, -a)));
        }
    }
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
    uint64_t plotted = 0;
    uint64_t black = 0;
    uint64_t refused = 0;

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
        gpu.counts.pixelsPlotted += plotted;
        gpu.counts.blackPixels += black;
        gpu.counts.maskRefused += refused;
    }

    // Writes count pixels from (x, y) rightwards, all in one 64-pixel tile, and counts
    // those plotted in the tile.
    void write(int32_t x, int32_t y, const uint32_t* run, int32_t count)
    {
        const uint64_t before = plotted;
        runFunction(*this, x, y, run, count);
        gpu.counts.tiles[(y >> 5) << 4 | x >> 6] += plotted - before;
    }

    // One pixel anywhere: the drawing area and skipped lines first.
    void plot(int32_t x, int32_t y, uint32_t pixel)
    {
        const GpuDrawState& draw = gpu.draw;
        if (x < draw.areaX1 || x > draw.areaX2 || y < draw.areaY1 || y > draw.areaY2)
            return;
        if (gpu.skipLines && (y & 1) == gpu.skipParity)
            return;
        write(x, y, &pixel, 1);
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
        uint64_t plottedHere = 0, blackHere = 0, refusedHere = 0;
        const uint32_t rowBase = Vram::index(0, uint32_t(y));
        const int8_t* offsets = ditherOffsets[y & 3];
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t entry = run[i];
            if (entry & transparentPixel)
                continue;
            const uint32_t index = rowBase | (uint32_t(x + i) & 1023);
            const uint32_t old = vram[index];
            if (check && (old & 0x8000)) {
                ++refusedHere;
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
            ++plottedHere;
            blackHere += colour == 0;
            if (uploads)
                uploads[index] = 0;
            vram[index] = uint16_t(colour | ((entry & maskedPixel) ? 0x8000 : forced));
            if (provenance)
                provenance[index] = id;
        }
        pen.plotted += plottedHere;
        pen.black += blackHere;
        pen.refused += refusedHere;
    }
};

uint16_t Gpu::texel(const DrawCmd& cmd, uint32_t u, uint32_t v) const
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

    switch (cmd.depth * 2 + (cmd.shaded ? 1 : 0)) {
    case 0: fillTriangle<0, false>(cmd, s); break;
    case 1: fillTriangle<0, true>(cmd, s); break;
    case 2: fillTriangle<1, false>(cmd, s); break;
    case 3: fillTriangle<1, true>(cmd, s); break;
    case 4: fillTriangle<2, false>(cmd, s); break;
    case 5: fillTriangle<2, true>(cmd, s); break;
    case 6: fillTriangle<3, false>(cmd, s); break;
    default: fillTriangle<3, true>(cmd, s); break;
    }
}

// Walks the triangle row by row over the exact span where all three edge functions
// hold, stepping the attributes by their x gradients.
template <int Depth, bool Shaded>
void Gpu::fillTriangle(const DrawCmd& cmd, const TriangleSetup& s)
{
    PixelWriter pen(*this, cmd.dither, cmd.blend);
    const bool raw = cmd.raw;
    const uint16_t* columns = nullptr;
    const uint32_t* rows = nullptr;
    if constexpr (Depth != 0) {
        const TexelLayout& texture = texelLayout(cmd);
        columns = texture.column;
        rows = texture.row;
    }
    const uint32_t stepR = uint32_t(s.r.dx), stepG = uint32_t(s.g.dx), stepB = uint32_t(s.b.dx);
    const uint32_t stepU = uint32_t(s.u.dx), stepV = uint32_t(s.v.dx);
    const uint32_t flat = packPixel(s.flatR, s.flatG, s.flatB);
    const uint16_t* texels = vram.data();
    const uint16_t* palette = clut;
    uint32_t run[64];
    for (int32_t y = s.ymin; y <= s.ymax; ++y) {
        if (skipLines && (y & 1) == skipParity)
            continue;
        int32_t left = s.xmin;
        int32_t right = s.xmax;
        for (const Edge& edge : s.edges)
            edge.clip(y, left, right);
        uint32_t r = s.r.at(left, y), g = s.g.at(left, y), b = s.b.at(left, y);
        uint32_t u = s.u.at(left, y), v = s.v.at(left, y);
        // The span in runs that stay inside one 64-pixel-wide tile.
        for (int32_t x = left; x <= right;) {
            const int32_t count = std::min(right, x | 63) - x + 1;
            for (int32_t i = 0; i < count; ++i) {
                uint32_t cr = s.flatR, cg = s.flatG, cb = s.flatB;
                if constexpr (Shaded) {
                    cr = (r >> 12) & 0xFF;
                    cg = (g >> 12) & 0xFF;
                    cb = (b >> 12) & 0xFF;
                    r += stepR;
                    g += stepG;
                    b += stepB;
                }
                if constexpr (Depth == 0) {
                    run[i] = (Shaded ? packPixel(cr, cg, cb) : flat) | blendedPixel;
                } else {
                    const uint32_t tu = (u >> 12) & 0xFF;
                    const uint32_t at = rows[(v >> 12) & 0xFF] | columns[tu];
                    u += stepU;
                    v += stepV;
                    uint16_t t;
                    if constexpr (Depth == 1)
                        t = palette[(texels[at] >> ((tu & 3) * 4)) & 0xF];
                    else if constexpr (Depth == 2)
                        t = palette[(texels[at] >> ((tu & 1) * 8)) & 0xFF];
                    else
                        t = texels[at];
                    run[i] = texelPixel(t, cr, cg, cb, raw);
                }
            }
            pen.write(x, y, run, count);
            x += count;
        }
    }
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
        pen.plot(start.x, start.y, flat);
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
        pen.plot(int32_t(x >> 32), int32_t(y >> 32), pixel);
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
                run[k] = texelPixel(texel(cmd, u, v), corner.r, corner.g, corner.b, cmd.raw);
            }
            pen.write(x, y, run, count);
            j += count;
        }
    }
}

} // namespace qv
