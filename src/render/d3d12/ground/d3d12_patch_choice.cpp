#include "render/d3d12/ground/d3d12_patch_choice.h"

#include "world/ground/patch_groups.h"

#include <algorithm>
#include <cmath>

namespace qv {

float patchShadingDistance(float f, float k, const std::array<float, 12>& viewBlock, float cx, float cy)
{
    // The view block: width, height, the two scale words, the origin.
    const float w = viewBlock[0], h = viewBlock[1], first = viewBlock[2], second = viewBlock[3];
    const float ox = viewBlock[4], oy = viewBlock[5];
    const float s = second > 0.0f ? second : first;
    const float sx = std::max(s, first);
    if (!(f > 0.0f) || !(w > 0.0f) || !(h > 0.0f) || !(sx > 0.0f))
        return 0.0f;
    const float dx = std::max(std::fabs(w + ox - cx), std::fabs(ox - cx)) / f;
    const float dy = std::max(std::fabs(h + oy - cy), std::fabs(oy - cy)) / f;
    const float m = std::sqrt(1.0f + dx * dx + dy * dy);
    return std::max(3.0f / std::max(1e-6f, k), 14.0f) * 1.25f * std::max(s, sx) * f * m;
}

PatchShading choosePatchShading(const GroundPass& pass, const PatchChoiceFrame& frame, float t)
{
    PatchShading out;
    if (pass.mask || pass.shadow)
        return out;
    const bool applies = frame.hazeMade && frame.farTableMade && !frame.variantTarget && frame.patchPrograms &&
                         frame.normalView && !frame.rayTopLevel && !frame.seaReflection;
    if (!applies)
        return out;
    const bool colour = !pass.depth;
    // The far depth pass that lays depth for the groups with holes asks the same wish as the
    // far colour passes, so the two split the far ring alike.
    out.holelessWish = pass.far && !frame.secondInUse && frame.farHoleless && frame.holelessTableMade;
    const bool choosingDepth = pass.depth && pass.groups >= 0 && out.holelessWish;
    if (!colour && !choosingDepth)
        return out;
    out.t = t;
    out.variants = colour;
    out.holelessTest = true;
    out.noCity = !frame.cityWeighed;
    return out;
}

uint32_t patchVariantBits(const PatchGroup& group, bool noCity)
{
    return (group.beyond ? 1u : 0u) | (noCity || !group.city ? 2u : 0u) | (group.made ? 0u : 4u) |
           (group.bare ? 0u : 8u) | (group.water ? 0u : 16u);
}

PatchGroupChoice choosePatchGroup(const PatchShading& shading, const PatchGroup& group, int groups,
                                  bool holelessEntryMade)
{
    PatchGroupChoice out;
    out.bits = patchVariantBits(group, shading.noCity);
    out.holeless = shading.holelessTest && shading.holelessWish && group.beyond && !group.holes && holelessEntryMade;
    out.skip = (groups == 0 && !out.holeless) || (groups == 1 && out.holeless);
    return out;
}

} // namespace qv
