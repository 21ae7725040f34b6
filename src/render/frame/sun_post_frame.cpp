#include "render/frame/sun_post_frame.h"

#include "render/frame/scene_resolve.h"
#include "world/stage/sun_light.h"

#include <algorithm>

namespace qv {

const SunBodyRecord& displayedSunBody(const SceneResolve& scene, const LedgerRect& display)
{
    static const SunBodyRecord kNone;
    const uint64_t picture = scene.ledger.pictureFor(display);
    if (picture == 0)
        return kNone;
    const SunBodyRecord* record = scene.sunBodies.find(picture);
    if (!record || !record->drawn || record->y < float(display.y0) || record->y >= float(display.y1))
        return kNone;
    return *record;
}

SunLight shownSun(const SceneResolve& scene, const SunBodyRecord& record)
{
    SunLight sun = scene.stageTake.sun.drawn ? scene.stageTake.sun : scene.sunTally.held;
    sun.drawn = record.drawn;
    sun.centre[0] = record.x;
    sun.centre[1] = record.y;
    return sun;
}

std::array<float, 4> shownSourceRect(const SceneResolve& scene, const LedgerRect& display)
{
    const int slot = scene.pictures.classifyRect(display);
    if (slot < 0)
        return {float(display.x0), float(display.y0), float(display.x1 - display.x0), float(display.y1 - display.y0)};
    const DisplayMap& map = scene.pictures.slots[size_t(slot)].map;
    return {map.sourceLeft(), map.sourceTop(), map.sourceWidth(), map.sourceHeight()};
}

BloomSize bloomBase(const SceneResolve& scene, const LedgerRect& display, uint32_t scale)
{
    scale = std::max(scale, 1u);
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
