#include "render/display/canvas_scaling.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct SrgbTables {
    uint16_t toLinear[256];
    uint8_t toSrgb[65536];

    SrgbTables()
    {
        for (int j = 0; j < 256; ++j) {
            const double u = j / 255.0;
            const double linear = u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
            toLinear[j] = uint16_t(std::lround(65535.0 * linear));
        }
        for (int k = 0; k < 65536; ++k) {
            const double v = k / 65535.0;
            const double srgb = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            toSrgb[k] = uint8_t(std::lround(255.0 * std::clamp(srgb, 0.0, 1.0)));
        }
    }
};

const SrgbTables& tables()
{
    static const SrgbTables built;
    return built;
}

} // namespace

void AxisTaps::build(uint32_t n, uint32_t source, bool mixing)
{
    if (index.size() == n && builtDestination == n && builtSource == source && builtMixing == mixing)
        return;
    builtDestination = n;
    builtSource = source;
    builtMixing = mixing;
    index.assign(n, 0);
    weight.assign(n, 256);
    mixed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t c = uint64_t(i) * source;
        uint64_t at = c / n;
        if (mixing && n > source && (at + 1) * n < c + source) {
            const uint64_t w = (((at + 1) * n - c) * 256 + source / 2) / source;
            if (w == 0) {
                at += 1;
            } else if (w < 256) {
                weight[i] = uint16_t(w);
                ++mixed;
            }
        }
        index[i] = int32_t(at);
    }
}

uint32_t mixLinear(uint32_t a, uint32_t b, uint32_t w)
{
    const SrgbTables& t = tables();
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t la = t.toLinear[(a >> shift) & 0xFF];
        const uint32_t lb = t.toLinear[(b >> shift) & 0xFF];
        out |= uint32_t(t.toSrgb[(la * w + lb * (256 - w) + 128) >> 8]) << shift;
    }
    return out;
}

void CanvasScaler::scaleRaster(const std::vector<uint32_t>& raster, uint32_t rasterWidth, int32_t rasterHeight,
                               const CanvasRect& rect, bool mixing, const CanvasTarget& target)
{
    const int32_t canvasWidth = target.width, canvasHeight = target.height;
    if (raster.empty() || !target.pixels || canvasWidth <= 0 || canvasHeight <= 0 || rasterWidth == 0 ||
        rasterHeight <= 0 || rect.width <= 0 || rect.height <= 0)
        return;
    across.build(uint32_t(rect.width), rasterWidth, mixing);
    down.build(uint32_t(rect.height), uint32_t(rasterHeight), mixing);
    const int32_t x0 = std::max(0, -rect.x), x1 = std::min(rect.width, canvasWidth - rect.x);
    const int32_t y0 = std::max(0, -rect.y), y1 = std::min(rect.height, canvasHeight - rect.y);
    if (x0 >= x1 || y0 >= y1)
        return;

    // Across: each source row the kept destination rows need, scaled to the kept columns.
    const int32_t firstRow = down.index[size_t(y0)];
    int32_t lastRow = down.index[size_t(y1 - 1)];
    if (down.weight[size_t(y1 - 1)] != 256)
        ++lastRow;
    lastRow = std::min(lastRow, rasterHeight - 1);
    const int32_t columns = x1 - x0;
    rows.resize(size_t(lastRow - firstRow + 1) * size_t(columns));
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        const uint32_t* source = raster.data() + size_t(r) * rasterWidth;
        uint32_t* out = rows.data() + size_t(r - firstRow) * size_t(columns);
        for (int32_t k = x0; k < x1; ++k) {
            const int32_t at = across.index[size_t(k)];
            const uint16_t w = across.weight[size_t(k)];
            const uint32_t next = uint32_t(at + 1) < rasterWidth ? source[at + 1] : source[at];
            out[k - x0] = target.alpha | (w == 256 ? source[at] : mixLinear(source[at], next, w));
        }
    }
    // Down: each kept destination row copies its scaled source row or mixes two (the mix
    // keeps the first one's alpha).
    for (int32_t j = y0; j < y1; ++j) {
        const int32_t r = down.index[size_t(j)];
        const uint16_t w = down.weight[size_t(j)];
        const uint32_t* a = rows.data() + size_t(r - firstRow) * size_t(columns);
        const uint32_t* b = r + 1 <= lastRow ? a + columns : a;
        uint32_t* out = target.pixels + size_t(rect.y + j) * size_t(target.pitch) + size_t(rect.x + x0);
        if (w == 256)
            std::copy(a, a + columns, out);
        else
            for (int32_t k = 0; k < columns; ++k)
                out[k] = mixLinear(a[k], b[k], w);
    }
}

} // namespace qv
