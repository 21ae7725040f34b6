#include "render/display/display_fit.h"

namespace qv {

DisplayFit::Rect fourByThree(int32_t windowWidth, int32_t windowHeight)
{
    const uint32_t w = static_cast<uint32_t>(windowWidth);
    const uint32_t h = static_cast<uint32_t>(windowHeight);
    DisplayFit::Rect out;
    uint32_t height = (w * 3u) >> 2;
    uint32_t width = w;
    if (height > h) {
        height = h;
        width = (h * 4u) / 3u;
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.x = (windowWidth - out.width) / 2;
    out.y = (windowHeight - out.height) / 2;
    return out;
}

DisplayFit fitDisplay(int32_t windowWidth, int32_t windowHeight, int32_t sourceWidth, int32_t sourceHeight)
{
    DisplayFit out;
    out.windowWidth = windowWidth;
    out.windowHeight = windowHeight;
    out.sourceWidth = sourceWidth != 0 ? sourceWidth : 320;
    out.sourceHeight = sourceHeight != 0 ? sourceHeight : 240;
    out.fit = fourByThree(windowWidth, windowHeight);
    out.whole = out.fit;
    out.scaleX = static_cast<float>(out.fit.width) / static_cast<float>(out.sourceWidth);
    out.scaleY = static_cast<float>(out.fit.height) / static_cast<float>(out.sourceHeight);
    if (sourceWidth == 0 || sourceHeight == 0 ||
        static_cast<int64_t>(sourceWidth) * 3 == static_cast<int64_t>(sourceHeight) * 4)
        return out;

    // A display that is not 4:3 keeps its own aspect.
    const uint64_t w = static_cast<uint32_t>(windowWidth);
    const uint64_t h = static_cast<uint32_t>(windowHeight);
    const uint64_t c = static_cast<uint32_t>(sourceWidth);
    const uint64_t d = static_cast<uint32_t>(sourceHeight);
    uint64_t height = w * d / c;
    uint64_t width = w;
    if (height > h) {
        height = h;
        width = h * c / d;
    }
    DisplayFit::Rect rect;
    rect.width = static_cast<int32_t>(width);
    rect.height = static_cast<int32_t>(height);
    rect.x = (windowWidth - rect.width) / 2;
    rect.y = (windowHeight - rect.height) / 2;
    out.fit = rect;
    out.whole = rect;
    out.scaleX = static_cast<float>(rect.width) / static_cast<float>(sourceWidth);
    out.scaleY = static_cast<float>(rect.height) / static_cast<float>(sourceHeight);
    return out;
}

} // namespace qv
