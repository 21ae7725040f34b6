#include "render/hud/hud_shape_cache.h"

#include <bit>
#include <utility>

#include "base/mix_hash64.h"

namespace qv {

namespace {

uint32_t floatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// Mixes 32-bit values two to a word, the first in the low half.
void mixPairs(uint64_t& a, uint64_t& b, const uint32_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += 2)
        mixHashWord(a, b, uint64_t(values[i]) | uint64_t(values[i + 1]) << 32);
}

} // namespace

HudShapeKey hudShapeKey(const HudShapeList& list, const HudShape& shape, float originX, float originY, float scale)
{
    uint64_t a = mixHashStartA;
    uint64_t b = mixHashStartB;
    const uint32_t place[6] = {floatBits(originX),        floatBits(originY),
                               floatBits(scale),          floatBits(shape.style.width),
                               floatBits(shape.minWidth), floatBits(shape.style.miterLimit)};
    mixPairs(a, b, place, 6);
    const uint32_t numbers[8] = {
        shape.kind,         shape.pointCount, shape.closed ? 1u : 0u, shape.evenOdd ? 1u : 0u,
        shape.contourCount, shape.style.join, shape.style.cap,        hudVertexColour(shape.style)};
    mixPairs(a, b, numbers, 8);
    const std::size_t pointsEnd = std::size_t(shape.firstPoint) + shape.pointCount;
    if (pointsEnd <= list.points.size())
        for (std::size_t i = shape.firstPoint; i < pointsEnd; ++i) {
            const uint32_t point[2] = {floatBits(list.points[i].x), floatBits(list.points[i].y)};
            mixPairs(a, b, point, 2);
        }
    const std::size_t contoursEnd = std::size_t(shape.firstContour) + shape.contourCount;
    if (shape.kind == HudShape::filledContours && contoursEnd <= list.contourCounts.size())
        mixHash64(a, b, list.contourCounts.data() + shape.firstContour, shape.contourCount * sizeof(uint32_t));
    return {a, b};
}

const HudShapeCache::Entry* HudShapeCache::find(const HudShapeKey& key)
{
    const auto found = entries.find(key.first);
    if (found == entries.end() || found->second.second != key.second)
        return nullptr;
    found->second.lastUse = frame;
    return &found->second;
}

void HudShapeCache::store(const HudShapeKey& key, std::vector<HudVertex> vertices)
{
    Entry& entry = entries[key.first];
    vertexTotal -= entry.vertices.size();
    vertexTotal += vertices.size();
    entry.second = key.second;
    entry.lastUse = frame;
    entry.vertices = std::move(vertices);
}

void HudShapeCache::endFrame()
{
    ++frame;
    if (vertexTotal > maxVertices) {
        entries.clear();
        vertexTotal = 0;
        return;
    }
    if (frame % agingPeriod != 0)
        return;
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUse > maxIdleFrames) {
            vertexTotal -= it->second.vertices.size();
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace qv
