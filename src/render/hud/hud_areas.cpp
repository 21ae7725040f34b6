#include "render/hud/hud_areas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv {

using plat::gfx::D3d11Rect;

bool hudScissor(const HudBatch& batch, const HudGeometry& geometry, uint32_t width, uint32_t height, D3d11Rect& out)
{
    const int64_t w = width;
    const int64_t h = height;
    const int64_t clip[4] = {batch.clipOn ? batch.clip[0] : 0, batch.clipOn ? batch.clip[1] : 0,
                             batch.clipOn ? batch.clip[2] : w, batch.clipOn ? batch.clip[3] : h};
    const int64_t left = std::max({int64_t(0), clip[0], int64_t(geometry.canvasX0)});
    const int64_t top = std::max({int64_t(0), clip[1], int64_t(geometry.canvasY0)});
    const int64_t right = std::min({w, clip[2], int64_t(geometry.canvasX1)});
    const int64_t bottom = std::min({h, clip[3], int64_t(geometry.canvasY1)});
    if (left >= right || top >= bottom)
        return false;
    out = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
}

bool hudBatchReach(const HudBatch& batch, const HudMesh& mesh, uint32_t width, uint32_t height, D3d11Rect& cut,
                   std::array<float, 4>& reach)
{
    const size_t end = std::min(mesh.vertices.size(), size_t(batch.firstVertex) + batch.vertexCount);
    if (end <= batch.firstVertex || !hudScissor(batch, mesh, width, height, cut))
        return false;
    float x0 = float(cut.right), y0 = float(cut.bottom), x1 = float(cut.left), y1 = float(cut.top);
    for (size_t i = batch.firstVertex; i < end; ++i) {
        x0 = std::min(x0, mesh.vertices[i].x);
        y0 = std::min(y0, mesh.vertices[i].y);
        x1 = std::max(x1, mesh.vertices[i].x);
        y1 = std::max(y1, mesh.vertices[i].y);
    }
    reach = {std::max(x0, float(cut.left)), std::max(y0, float(cut.top)), std::min(x1, float(cut.right)),
             std::min(y1, float(cut.bottom))};
    return true;
}

std::vector<D3d11Rect> hudShapeAreas(const HudMesh& mesh, uint32_t width, uint32_t height, bool glowing)
{
    const int32_t reach = glowing ? hudGlowReach : 1;
    const auto down = [reach](float v) {
        return std::max<int32_t>(0, (int32_t(std::floor(v)) - reach) / hudCoarsestTexel * hudCoarsestTexel);
    };
    const auto up = [reach](float v, uint32_t side) {
        const int32_t out = (int32_t(std::ceil(v)) + reach + hudCoarsestTexel - 1) / hudCoarsestTexel *
                            hudCoarsestTexel;
        return std::min<int32_t>(int32_t(side), out);
    };
    std::vector<D3d11Rect> areas;
    for (const HudBatch& batch : mesh.batches) {
        D3d11Rect cut;
        std::array<float, 4> r;
        if (hudBatchReach(batch, mesh, width, height, cut, r) && r[2] > r[0] && r[3] > r[1])
            areas.push_back({down(r[0]), down(r[1]), up(r[2], width), up(r[3], height)});
    }
    // Joined while two of them, grown by the chain's widest margin, meet.
    const int32_t apart = 2 * hudChainMargin[0] + hudCoarsestTexel;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i)
            for (size_t j = i + 1; j < areas.size() && !joined; ++j) {
                D3d11Rect& a = areas[i];
                const D3d11Rect& b = areas[j];
                if (a.left < b.right + apart && b.left < a.right + apart && a.top < b.bottom + apart &&
                    b.top < a.bottom + apart) {
                    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom)};
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
            }
    }
    return areas;
}

D3d11Rect hudAreaGrown(const D3d11Rect& area, int32_t by, uint32_t width, uint32_t height)
{
    return {std::max<int32_t>(0, area.left - by), std::max<int32_t>(0, area.top - by),
            std::min<int32_t>(int32_t(width), area.right + by), std::min<int32_t>(int32_t(height), area.bottom + by)};
}

D3d11Rect hudAreaAt(const D3d11Rect& area, uint32_t width, uint32_t height, uint32_t levelWidth, uint32_t levelHeight)
{
    const auto scaled = [](int32_t v, uint32_t from, uint32_t to, bool out) {
        const uint64_t n = uint64_t(std::max(0, v)) * to;
        return int32_t(out ? (n + from - 1) / from : n / from);
    };
    return {scaled(area.left, width, levelWidth, false), scaled(area.top, height, levelHeight, false),
            scaled(area.right, width, levelWidth, true), scaled(area.bottom, height, levelHeight, true)};
}

} // namespace qv
