#include "render/bloom_levels.h"

#include "render/scene_resolve.h"

#include <algorithm>

namespace qv {

BloomSize bloomBaseFor(const SceneResolve& scene, const LedgerRect& display, uint32_t scale)
{
    uint32_t width = uint32_t(std::max(display.x1 - display.x0, 0)) * scale;
    uint32_t height = uint32_t(std::max(display.y1 - display.y0, 0)) * scale;
    if (scene.picturePlan.hasPicture) {
        width = scene.picturePlan.width;
        height = scene.picturePlan.height;
    } else if (const int slot = scene.pictures.classifyRect(display); slot >= 0) {
        width = scene.pictures.slots[size_t(slot)].map.targetWidth;
        height = scene.pictures.slots[size_t(slot)].map.targetHeight;
    }
    return {bloomBaseSide(width), bloomBaseSide(height)};
}

} // namespace qv
