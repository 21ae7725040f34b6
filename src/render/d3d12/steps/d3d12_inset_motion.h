#pragma once
// Where the frame's insets (the title's mirrors and the like) lie on the motion target: their
// pixels are given no motion, since what they show moves with their own camera.

#include "render/display/display_map.h"

#include <cstdint>
#include <vector>

namespace qv {

struct StageInset;

struct InsetRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const InsetRect&) const = default;
};

// Each inset's console rectangle, moved by the display's origin, through the map into target
// pixels (halves away from zero); on a widened map an inset reaching the shown area's edge
// reaches the target's. Clamped to the target; empty ones left out.
std::vector<InsetRect> insetMotionRects(const std::vector<StageInset>& insets, const DisplayMap& map, int32_t originX,
                                        int32_t originY, uint32_t width, uint32_t height);

} // namespace qv
