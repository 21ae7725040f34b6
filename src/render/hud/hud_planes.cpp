#include "render/hud/hud_planes.h"

#include "base/mix_hash64.h"

#include <algorithm>
#include <array>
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

void HudPlanes::redrawAll()
{
    std::fill(redrawn.begin(), redrawn.end(), uint8_t(1));
    // Nothing of this draw is held for the next.
    std::fill(keys.begin(), keys.end(), uint64_t(0));
}

void HudPlanes::skipHeldAreas(bool planesHeld)
{
    heldTriangles = 0;
    if (!planesHeld) {
        // Drawn whole, this draw's keys are what the planes hold next.
        std::fill(redrawn.begin(), redrawn.end(), uint8_t(1));
        return;
    }
    for (size_t i = 0; i < mesh.batches.size() && i < batchAreas.size(); ++i)
        if (batchAreas[i] != noArea && !redraws(batchAreas[i])) {
            HudBatch& b = mesh.batches[i];
            heldTriangles += b.vertexCount / 3;
            b.clipOn = true;
            std::fill(std::begin(b.clip), std::end(b.clip), 0);
        }
}

void placeHudAreas(const HudMesh& mesh, uint32_t width, uint32_t height, bool glowing, HudPlanes& out)
{
    // What the planes hold from the last draw, to tell which areas need drawing again.
    const std::vector<D3d11Rect> lastChains = std::move(out.chains);
    const std::vector<uint64_t> lastKeys = std::move(out.keys);
    const uint32_t lastWidth = out.width, lastHeight = out.height;
    out.keys.clear();
    out.redrawn.clear();
    out.batchAreas.clear();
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
        std::array<float, 4> r;
        if (hudBatchReach(batch, mesh, width, height, cut, r)) {
            const D3d11Rect reach{int32_t(std::floor(r[0])), int32_t(std::floor(r[1])), int32_t(std::ceil(r[2])),
                                  int32_t(std::ceil(r[3]))};
            if (reach.left < reach.right && reach.top < reach.bottom)
                area = std::find_if(out.areas.begin(), out.areas.end(),
                                    [&](const D3d11Rect& a) { return rectsMeet(a, reach); });
        }
        out.batchAreas.push_back(area == out.areas.end() ? HudPlanes::noArea : uint32_t(area - out.areas.begin()));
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

    // Each area's key: its batches' state and vertices, and where it lies.
    std::vector<std::array<uint64_t, 2>> lanes(out.areas.size(), {0x6A09E667F3BCC908ull, 0xBB67AE8584CAA73Bull});
    std::vector<uint8_t> images(out.areas.size(), 0);
    for (size_t i = 0; i < moved.batches.size(); ++i) {
        const uint32_t a = out.batchAreas[i];
        if (a == HudPlanes::noArea)
            continue;
        const HudBatch& b = moved.batches[i];
        images[a] |= b.image ? 1 : 0;
        const int32_t words[] = {int32_t(b.vertexCount), b.blend, b.glow, b.clip[0], b.clip[1], b.clip[2], b.clip[3]};
        mixHash64(lanes[a][0], lanes[a][1], words, sizeof words);
        mixHash64(lanes[a][0], lanes[a][1], b.mask, sizeof b.mask);
        mixHash64(lanes[a][0], lanes[a][1], moved.vertices.data() + b.firstVertex,
                  size_t(b.vertexCount) * sizeof(HudVertex));
    }
    const bool samePlanes = lastWidth == out.width && lastHeight == out.height;
    for (size_t a = 0; a < out.areas.size(); ++a) {
        const D3d11Rect& c = out.chains[a];
        const int32_t place[] = {c.left, c.top, c.right, c.bottom, glowing ? 1 : 0};
        mixHash64(lanes[a][0], lanes[a][1], place, sizeof place);
        const uint64_t key = images[a] ? 0 : lanes[a][0] ^ lanes[a][1] ? lanes[a][0] ^ lanes[a][1] : 1;
        out.keys.push_back(key);
        // Held only where the last draw left this same area in this same place.
        const bool held = samePlanes && key != 0 && a < lastKeys.size() && lastKeys[a] == key &&
                          a < lastChains.size() && lastChains[a] == c;
        out.redrawn.push_back(held ? 0 : 1);
    }
}

} // namespace qv
