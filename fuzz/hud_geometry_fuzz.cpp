// The HUD's shape lists as a title module might paint them from the title's memory: any
// kinds, counts and indices, points anywhere, some not numbers, built twice through a cache.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/hud_shapes.h"
#include "render/hud/hud_geometry_builder.h"
#include "render/hud/hud_shape_cache.h"

namespace {

constexpr std::size_t shapeBytes = 16;

float pointValue(int16_t raw)
{
    if (raw == 0x7FFF)
        return std::numeric_limits<float>::quiet_NaN();
    if (raw == 0x7FFE)
        return std::numeric_limits<float>::infinity();
    return float(raw) / 4.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t shapes = std::min<std::size_t>(data[0] % 32, (size - 1) / shapeBytes);
    qv::HudShapeList list;
    list.canvasWidth = 320.0f;
    list.canvasHeight = 240.0f;
    const uint8_t* at = data + 1;
    for (std::size_t i = 0; i < shapes; ++i, at += shapeBytes) {
        qv::HudShape shape;
        shape.kind = at[0] % 10;
        shape.closed = (at[1] & 1) != 0;
        shape.evenOdd = (at[1] & 2) != 0;
        shape.style.join = at[1] >> 2 & 3;
        shape.style.cap = at[1] >> 4 & 3;
        shape.firstPoint = at[2];
        shape.pointCount = at[3];
        shape.firstContour = at[4];
        shape.contourCount = at[5];
        shape.style.width = float(at[6]) / 8.0f;
        shape.style.miterLimit = float(at[7]) / 16.0f;
        shape.minWidth = float(at[8]) / 32.0f;
        shape.style.blend = at[9] % 3;
        shape.style.glow = at[9] >> 7;
        for (int k = 0; k < 6; ++k)
            shape.area[k] = float(int8_t(at[10 + k]));
        shape.image.pictureId = at[10];
        list.shapes.push_back(shape);
    }
    const uint8_t* end = data + size;
    // The rest: contour counts first (one byte each, as many as the first byte says), then points.
    std::size_t contours = 0;
    if (at < end) {
        contours = *at++ % 16;
        contours = std::min(contours, std::size_t(end - at));
    }
    for (std::size_t i = 0; i < contours; ++i)
        list.contourCounts.push_back(*at++ % 64);
    while (end - at >= 4) {
        int16_t xy[2];
        std::memcpy(xy, at, sizeof xy);
        list.points.push_back({pointValue(xy[0]), pointValue(xy[1])});
        at += 4;
    }
    qv::HudShapeCache cache;
    qv::HudGeometry geometry;
    qv::buildHudGeometry(list, 3.5f, 2.0f, 2.0f, geometry, &cache);
    qv::buildHudGeometry(list, 3.5f, 2.0f, 2.0f, geometry, &cache);
    return 0;
}
