#pragma once
// The recreated HUD's planes hold only what its shapes reach: the areas of the target the
// shapes cover are packed side by side into planes much smaller than the target, the shapes
// moved with them, and the composite reads each area back from where it was packed. The
// packed areas keep the glow chain's margin round them and its coarsest texel's alignment,
// so the blur of each is what it would be on planes of the target's size.

#include "render/hud/hud_areas.h"
#include "render/hud/hud_geometry.h"

#include "platform/gfx/d3d11_types.h"

#include <cstdint>
#include <vector>

namespace qv {

// Planes grow to whole steps of this many pixels a side, so that a HUD whose areas change a
// little from one picture to the next does not make its planes again.
constexpr uint32_t hudPlaneStep = 64;

struct HudPlanes {
    // The planes' size this draw needs (0 when nothing is drawn).
    uint32_t width = 0;
    uint32_t height = 0;
    // The areas on the target and where each lies on the planes, of the same size.
    std::vector<plat::gfx::D3d11Rect> areas;
    std::vector<plat::gfx::D3d11Rect> placed;
    // Where each area's glow chain is cleared and blurred on the planes: its placed rectangle,
    // with the glow's reach back on a side the target's edge cut.
    std::vector<plat::gfx::D3d11Rect> chains;
    // The shapes as drawn on the planes: moved with their areas, each batch clipped to its
    // own, the canvas the planes; and the area of each batch (none for a batch not drawn).
    HudMesh mesh;
    std::vector<uint32_t> batchAreas;
    // What each area draws, as a key of its batches and vertices (0: an area of images, which
    // may change with no change of its shapes), and whether it is drawn again this time: the
    // planes and their glow chain still hold an area whose key and place are the last draw's.
    std::vector<uint64_t> keys;
    std::vector<uint8_t> redrawn;
    // The triangles of the batches the planes still hold, not drawn this time.
    uint64_t heldTriangles = 0;

    static constexpr uint32_t noArea = UINT32_MAX;
    // Once the planes are ready: when they are the ones the last draw left (not made again),
    // the batches of the areas they still hold are cut away, so only the others are drawn;
    // otherwise every area is drawn.
    void skipHeldAreas(bool planesHeld);
    // This draw did not reach the planes: the next draws every area.
    void redrawAll();
    bool redraws(uint32_t area) const { return area < redrawn.size() && redrawn[area] != 0; }
};

// Packs the areas of the mesh's shapes on a target of the size into planes: the smallest of a
// few shelf packings, or the target's own layout when packing would not save room.
void placeHudAreas(const HudMesh& mesh, uint32_t width, uint32_t height, bool glowing, HudPlanes& out);

// A side of the planes for a need, given the side they have and the target's: kept when it
// holds the need, else the need rounded up to a whole step, not past the target's side.
uint32_t hudPlaneSide(uint32_t needed, uint32_t held, uint32_t targetSide);

} // namespace qv
