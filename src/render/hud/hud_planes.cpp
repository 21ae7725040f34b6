#include "render/hud/hud_planes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace qv {

using plat::gfx::D3d11Rect;

namespace {

// The largest side of a plane the devices take.
constexpr uint64_t kPlaneSideLimit = 16384;

int32_t upToStep(int64_t v, int64_t step)
{
    return int32_t((v + step - 1) / step * step);
}

int64_t spanOf(int32_t a, int32_t b)
{
    return int64_t(b) - int64_t(a);
}

struct AreaPacking {
    std::vector<D3d11Rect> placed;
    uint64_t width = 0;
    uint64_t height = 0;
};

// Shelves of areas, tallest first, each shelf filled left to right up to the limit: the glow's
// margin round each area and twice it, a texel more, between two, every area starting on a
// whole texel of the chain's coarsest level.
AreaPacking packShelves(const std::vector<D3d11Rect>& areas, uint64_t limit, int32_t border, int32_t gap)
{
    std::vector<size_t> order(areas.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return spanOf(areas[a].top, areas[a].bottom) > spanOf(areas[b].top, areas[b].bottom);
    });
    AreaPacking p;
    p.placed.resize(areas.size());
    int64_t x = border, y = border, shelfHeight = 0, right = 0;
    for (const size_t i : order) {
        const int64_t w = spanOf(areas[i].left, areas[i].right);
        const int64_t h = spanOf(areas[i].top, areas[i].bottom);
        if (x > border && uint64_t(x + w + border) > limit) {
            y = upToStep(y + shelfHeight + gap, hudCoarsestTexel);
            x = border;
            shelfHeight = 0;
        }
        p.placed[i] = {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
        right = std::max(right, x + w);
        shelfHeight = std::max(shelfHeight, h);
        x = upToStep(x + w + gap, hudCoarsestTexel);
    }
    p.width = uint64_t(upToStep(right + border, hudCoarsestTexel));
    p.height = uint64_t(upToStep(y + shelfHeight + border, hudCoarsestTexel));
    return p;
}

bool rectsMeet(const D3d11Rect& a, const D3d11Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

uint32_t hudPlaneSide(uint32_t needed, uint32_t held, uint32_t targetSide)
{
    if (held >= needed)
        return held;
    // A whole step, but no more than the target's side in whole texels of the glow's coarsest
    // level: a plane of the target's own layout is the target's size.
    const uint32_t step = uint32_t(upToStep(needed, hudPlaneStep));
    const uint32_t cap = targetSide / uint32_t(hudCoarsestTexel) * uint32_t(hudCoarsestTexel);
    return std::max(needed, std::min(step, cap));
}

void placeHudAreas(const HudMesh& mesh, uint32_t width, uint32_t height, bool glowing, HudPlanes& out)
{
    out.width = out.height = 0;
    out.areas = hudShapeAreas(mesh, width, height, glowing);
    out.placed.clear();
    out.chains.clear();
    HudMesh& moved = out.mesh;
    moved.vertices.clear();
    moved.batches.clear();
    moved.strokes = mesh.strokes;
    moved.fills = mesh.fills;
    moved.images = mesh.images;
    moved.reused = mesh.reused;
    if (out.areas.empty())
        return;

    // Without a glow nothing reads past an area, so the areas may touch. With one, an area the
    // target's edge cut short is given back the glow's reach there: on the planes its chain
    // finds no edge to stop at.
    const int32_t border = glowing ? upToStep(hudChainMargin[0], hudCoarsestTexel) : 0;
    const int32_t gap = glowing ? 2 * hudChainMargin[0] + hudCoarsestTexel : 0;
    const int32_t cutBack = glowing ? upToStep(hudGlowReach + hudCoarsestTexel - 1, hudCoarsestTexel) : 0;
    std::vector<D3d11Rect> chains;
    for (const D3d11Rect& a : out.areas)
        chains.push_back({a.left == 0 ? -cutBack : a.left, a.top == 0 ? -cutBack : a.top,
                          a.right == int32_t(width) ? a.right + cutBack : a.right,
                          a.bottom == int32_t(height) ? a.bottom + cutBack : a.bottom});
    AreaPacking best;
    best.placed = out.areas;
    best.width = width;
    best.height = height;
    bool packed = false;
    for (const uint64_t limit : {uint64_t(width), 2 * uint64_t(width), std::numeric_limits<uint64_t>::max()}) {
        AreaPacking p = packShelves(chains, limit, border, gap);
        if (p.width <= kPlaneSideLimit && p.height <= kPlaneSideLimit &&
            p.width * p.height < best.width * best.height) {
            best = std::move(p);
            packed = true;
        }
    }
    out.chains = packed ? std::move(best.placed) : out.areas;
    out.placed.clear();
    for (size_t i = 0; i < out.areas.size(); ++i) {
        const D3d11Rect& a = out.areas[i];
        const int32_t dx = packed ? out.chains[i].left - chains[i].left : 0;
        const int32_t dy = packed ? out.chains[i].top - chains[i].top : 0;
        out.placed.push_back({a.left + dx, a.top + dy, a.right + dx, a.bottom + dy});
    }
    out.width = uint32_t(best.width);
    out.height = uint32_t(best.height);
    moved.canvasX0 = moved.canvasY0 = 0;
    moved.canvasX1 = int32_t(out.width);
    moved.canvasY1 = int32_t(out.height);

    // Each batch lies inside one area (the areas are the batches' rectangles, joined): its
    // vertices, clip and rounded box move with that area, and it is clipped to it.
    moved.vertices.reserve(mesh.vertices.size());
    for (const HudBatch& batch : mesh.batches) {
        HudBatch b = batch;
        b.firstVertex = uint32_t(moved.vertices.size());
        b.vertexCount = 0;
        b.clipOn = true;
        std::fill(std::begin(b.clip), std::end(b.clip), 0);
        D3d11Rect cut;
        const size_t end = std::min(mesh.vertices.size(), size_t(batch.firstVertex) + batch.vertexCount);
        auto area = out.areas.end();
        if (end > batch.firstVertex && hudScissor(batch, mesh, width, height, cut)) {
            // Where the batch's triangles reach inside its scissor.
            float x0 = float(cut.right), y0 = float(cut.bottom), x1 = float(cut.left), y1 = float(cut.top);
            for (size_t i = batch.firstVertex; i < end; ++i) {
                x0 = std::min(x0, mesh.vertices[i].x);
                y0 = std::min(y0, mesh.vertices[i].y);
                x1 = std::max(x1, mesh.vertices[i].x);
                y1 = std::max(y1, mesh.vertices[i].y);
            }
            const D3d11Rect reach{
                std::max(cut.left, int32_t(std::floor(x0))), std::max(cut.top, int32_t(std::floor(y0))),
                std::min(cut.right, int32_t(std::ceil(x1))), std::min(cut.bottom, int32_t(std::ceil(y1)))};
            if (reach.left < reach.right && reach.top < reach.bottom)
                area = std::find_if(out.areas.begin(), out.areas.end(),
                                    [&](const D3d11Rect& a) { return rectsMeet(a, reach); });
        }
        if (area != out.areas.end()) {
            const D3d11Rect& to = out.placed[size_t(area - out.areas.begin())];
            const float dx = float(to.left - area->left), dy = float(to.top - area->top);
            for (size_t i = batch.firstVertex; i < end; ++i) {
                HudVertex v = mesh.vertices[i];
                v.x += dx;
                v.y += dy;
                moved.vertices.push_back(v);
            }
            b.vertexCount = uint32_t(end - batch.firstVertex);
            const int32_t ix = to.left - area->left, iy = to.top - area->top;
            b.clip[0] = std::max(cut.left, area->left) + ix;
            b.clip[1] = std::max(cut.top, area->top) + iy;
            b.clip[2] = std::min(cut.right, area->right) + ix;
            b.clip[3] = std::min(cut.bottom, area->bottom) + iy;
            b.mask[0] += dx;
            b.mask[1] += dy;
        }
        moved.batches.push_back(b);
    }
}

} // namespace qv
