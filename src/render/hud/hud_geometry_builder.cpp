#include "render/hud/hud_geometry_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/hud/hud_shape_cache.h"
#include "render/hud/hud_tessellation.h"

namespace qv {

namespace {

bool sameImage(const HudImageRef& a, const HudImageRef& b)
{
    return std::equal(std::begin(a.source), std::end(a.source), std::begin(b.source)) && a.colourMode == b.colourMode &&
           a.sampling == b.sampling && a.pictureId == b.pictureId;
}

bool sameState(const HudBatch& batch, const HudDrawState& state, const HudStyle& style, bool image,
               const HudImageRef* imageRef)
{
    if (batch.blend != style.blend || batch.glow != style.glow || batch.image != image || batch.clipOn != state.clipOn)
        return false;
    if (state.clipOn && !std::equal(std::begin(batch.clip), std::end(batch.clip), std::begin(state.clip)))
        return false;
    // Compared as floats, so a NaN never matches.
    for (int i = 0; i < 5; ++i)
        if (!(batch.mask[i] == state.mask[i]))
            return false;
    return !image || sameImage(batch.imageRef, *imageRef);
}

HudImageRef noImage()
{
    HudImageRef none;
    none.colourMode = 4;
    return none;
}

// The shape's points, mapped to pixels; none when they run past the list.
void pixelPoints(const HudShapeList& list, const HudShape& shape, float originX, float originY, float scale,
                 std::vector<HudPoint>& out)
{
    out.clear();
    if (shape.pointCount > list.points.size() || shape.firstPoint > list.points.size() - shape.pointCount)
        return;
    for (uint32_t i = 0; i < shape.pointCount; ++i) {
        const HudPoint& p = list.points[shape.firstPoint + i];
        out.push_back({scale * p.x + originX, scale * p.y + originY});
    }
}

void imageQuad(const std::vector<HudPoint>& corners, const HudShape& shape, HudGeometry& geometry)
{
    const uint32_t colour = hudVertexColour(shape.style);
    for (const int corner : {0, 1, 2, 0, 2, 3})
        geometry.vertices.push_back({corners[std::size_t(corner)].x, corners[std::size_t(corner)].y,
                                     shape.image.u[corner], shape.image.v[corner], colour});
    ++geometry.images;
}

void tessellate(const HudShapeList& list, const HudShape& shape, float scale, const std::vector<HudPoint>& points,
                HudGeometry& geometry)
{
    HudTriangleWriter writer{geometry, hudVertexColour(shape.style)};
    if (shape.kind == HudShape::strokedPath) {
        const float width = std::max(shape.minWidth, scale * shape.style.width);
        strokeHudPath(points, shape.closed, width / 2.0f, shape.style.join, shape.style.cap, shape.style.miterLimit,
                      writer);
    } else if (shape.kind == HudShape::filledPath) {
        fillHudPolygon(points, writer);
    } else if (shape.contourCount <= list.contourCounts.size() &&
               shape.firstContour <= list.contourCounts.size() - shape.contourCount) {
        fillHudContours(points, list.contourCounts.data() + shape.firstContour, shape.contourCount, shape.evenOdd,
                        writer);
    }
}

} // namespace

uint32_t hudVertexColour(const HudStyle& style)
{
    const uint8_t bytes[4] = {style.red, style.green, style.blue, style.alpha};
    uint32_t colour = 0;
    std::memcpy(&colour, bytes, sizeof colour);
    return colour;
}

HudBatch& hudBatchFor(HudGeometry& geometry, const HudDrawState& state, const HudStyle& style, bool image,
                      const HudImageRef* imageRef)
{
    if (!geometry.batches.empty() && sameState(geometry.batches.back(), state, style, image, imageRef))
        return geometry.batches.back();
    HudBatch batch;
    batch.firstVertex = uint32_t(geometry.vertices.size());
    batch.blend = style.blend;
    batch.glow = style.glow;
    batch.image = image;
    batch.imageRef = image && imageRef ? *imageRef : noImage();
    batch.clipOn = state.clipOn;
    std::copy(std::begin(state.clip), std::end(state.clip), std::begin(batch.clip));
    std::copy(std::begin(state.mask), std::end(state.mask), std::begin(batch.mask));
    geometry.batches.push_back(batch);
    return geometry.batches.back();
}

void buildHudGeometry(const HudShapeList& list, float originX, float originY, float scale, HudGeometry& geometry,
                      HudShapeCache* cache)
{
    geometry.vertices.clear();
    geometry.batches.clear();
    geometry.strokes = 0;
    geometry.fills = 0;
    geometry.images = 0;
    geometry.reused = 0;
    geometry.canvasX0 = int32_t(std::floor(originX));
    geometry.canvasY0 = int32_t(std::floor(originY));
    geometry.canvasX1 = int32_t(std::ceil(scale * list.canvasWidth + originX));
    geometry.canvasY1 = int32_t(std::ceil(scale * list.canvasHeight + originY));

    HudDrawState state;
    std::vector<HudPoint> points;
    for (const HudShape& shape : list.shapes) {
        switch (shape.kind) {
        case HudShape::clipOn:
            state.clipOn = true;
            state.clip[0] = int32_t(std::floor(scale * shape.area[0] + originX));
            state.clip[1] = int32_t(std::floor(scale * shape.area[1] + originY));
            state.clip[2] = int32_t(std::ceil(scale * shape.area[2] + originX));
            state.clip[3] = int32_t(std::ceil(scale * shape.area[3] + originY));
            continue;
        case HudShape::clipOff: state.clipOn = false; continue;
        case HudShape::maskOn:
            state.mask[0] = scale * shape.area[0] + originX;
            state.mask[1] = scale * shape.area[1] + originY;
            state.mask[2] = scale * shape.area[2];
            state.mask[3] = scale * shape.area[4];
            state.mask[4] = scale * shape.area[5];
            continue;
        case HudShape::maskOff: std::fill(std::begin(state.mask), std::end(state.mask), 0.0f); continue;
        default: break;
        }
        const bool image = shape.kind == HudShape::imageQuad;
        HudBatch& batch = hudBatchFor(geometry, state, shape.style, image, image ? &shape.image : nullptr);
        const std::size_t before = geometry.vertices.size();
        const bool cached = shape.kind == HudShape::strokedPath || shape.kind == HudShape::filledPath ||
                            shape.kind == HudShape::filledContours;
        if (cached) {
            bool hit = false;
            HudShapeKey key;
            if (cache) {
                key = hudShapeKey(list, shape, originX, originY, scale);
                if (const HudShapeCache::Entry* entry = cache->find(key)) {
                    geometry.vertices.insert(geometry.vertices.end(), entry->vertices.begin(), entry->vertices.end());
                    ++cache->hits;
                    ++geometry.reused;
                    hit = true;
                }
            }
            if (!hit) {
                pixelPoints(list, shape, originX, originY, scale, points);
                tessellate(list, shape, scale, points, geometry);
                if (cache) {
                    cache->store(key, std::vector<HudVertex>(geometry.vertices.begin() + std::ptrdiff_t(before),
                                                             geometry.vertices.end()));
                    ++cache->misses;
                }
            }
            if (shape.kind == HudShape::strokedPath)
                ++geometry.strokes;
            else
                ++geometry.fills;
        } else if (image) {
            pixelPoints(list, shape, originX, originY, scale, points);
            if (points.size() == 4)
                imageQuad(points, shape, geometry);
        }
        batch.vertexCount += uint32_t(geometry.vertices.size() - before);
    }

    if (cache)
        cache->endFrame();
    std::erase_if(geometry.batches, [](const HudBatch& batch) { return batch.vertexCount == 0; });
}

} // namespace qv
