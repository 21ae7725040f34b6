#include "render/scene/title_object_records.h"

namespace qv {

float objectScale(const TitleObject& object)
{
    if (!object.unvouched.empty())
        return 1.0f;
    if (object.shift >= 1 && object.shift <= 16)
        return 1.0f / float(1u << object.shift);
    return 1.0f;
}

std::vector<PaintArea> fartherFaces(const std::vector<TextureSample>& places)
{
    std::vector<PaintArea> windows;
    windows.reserve(places.size());
    for (const TextureSample& place : places) {
        PaintArea& window = windows.emplace_back();
        window.pageX = uint16_t(place.page);
        window.pageY = uint16_t(place.page >> 16);
        window.paletteX = place.clutX;
        window.paletteY = place.clutY;
        window.depth = place.depth;
        window.uMin = place.box[0];
        window.vMin = place.box[1];
        window.uMax = place.box[2];
        window.vMax = place.box[3];
        window.count = place.count == 0 ? 1 : place.count;
    }
    return windows;
}

} // namespace qv
