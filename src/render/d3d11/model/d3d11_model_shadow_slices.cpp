#include "render/d3d11/model/d3d11_model_shadow_slices.h"

#include <algorithm>

namespace qv {

namespace {

// The model it shares with, or -1 when it names none, itself or a model past the list.
int32_t sharedOwner(std::span<const ShadowCaster> models, size_t index)
{
    const int32_t other = models[index].sharesWith;
    if (other < 0 || size_t(other) == index || size_t(other) >= std::min(models.size(), kModelSlots))
        return -1;
    return other;
}

} // namespace

int32_t assignShadowSlices(std::span<const ShadowCaster> models, ShadowSliceIndices& slices)
{
    slices.fill(-1);
    const size_t count = std::min(models.size(), kModelSlots);
    int32_t taken = 0;
    for (size_t i = 0; i < count && taken < kShadowSlices; ++i)
        if (sharedOwner(models, i) < 0 && models[i].drawable)
            slices[i] = taken++;
    for (size_t i = 0; i < count; ++i)
        if (const int32_t owner = sharedOwner(models, i); owner >= 0)
            slices[i] = slices[size_t(owner)];
    return taken;
}

} // namespace qv
