#include "render/display/display_map.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// std::lround takes halves away from zero, as every edge here does.
int32_t nearest(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

int32_t clampTo(int32_t value, uint32_t bound)
{
    if (value < 0)
        return 0;
    if (value > static_cast<int32_t>(bound))
        return static_cast<int32_t>(bound);
    return value;
}

} // namespace

bool DisplayMap::exact() const
{
    return offsetX == 0.0f && offsetY == 0.0f && std::lround(scaleX * width) == static_cast<long>(targetWidth) &&
           std::lround(scaleY * height) == static_cast<long>(targetHeight);
}

float DisplayMap::sourceLeft() const
{
    return exact() ? originX : offsetX / scaleX + originX;
}

DisplayMap::Viewport DisplayMap::viewport() const
{
    if (exact())
        return {0.0f, 0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight)};
    return {-offsetX, -offsetY, width * scaleX, height * scaleY};
}

DisplayMap DisplayMap::shifted(int32_t dx, int32_t dy) const
{
    DisplayMap moved = *this;
    if (exact()) {
        moved.originX += static_cast<float>(dx);
        moved.originY += static_cast<float>(dy);
    } else {
        moved.offsetX += static_cast<float>(dx) * scaleX;
        moved.offsetY += static_cast<float>(dy) * scaleY;
    }
    if (spanRight > spanLeft) {
        moved.spanLeft += static_cast<float>(dx);
        moved.spanRight += static_cast<float>(dx);
    }
    return moved;
}

float DisplayMap::sourceTop() const
{
    return exact() ? originY : offsetY / scaleY + originY;
}

float DisplayMap::sourceWidth() const
{
    return exact() ? width : static_cast<float>(targetWidth) / scaleX;
}

float DisplayMap::sourceHeight() const
{
    return exact() ? height : static_cast<float>(targetHeight) / scaleY;
}

DisplayMap::TargetRect DisplayMap::TargetRect::within(uint32_t width, uint32_t height) const
{
    return {clampTo(left, width), clampTo(top, height), clampTo(right, width), clampTo(bottom, height)};
}

DisplayMap::TargetRect DisplayMap::toTargetRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    return toTargetRectF(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                         static_cast<float>(y1));
}

DisplayMap::TargetRect DisplayMap::toTargetRectF(float x0, float y0, float x1, float y1) const
{
    // The corner is placed and the size scaled, each rounded once: a rectangle keeps its
    // scaled size wherever it lies.
    TargetRect out;
    out.left = nearest((x0 - originX) * scaleX - offsetX);
    out.top = nearest((y0 - originY) * scaleY - offsetY);
    out.right = out.left + nearest((x1 - x0) * scaleX);
    out.bottom = out.top + nearest((y1 - y0) * scaleY);
    if (spanRight > spanLeft) {
        // A widened picture fills the target past the display's columns: what reaches the
        // display's edge reaches the target's.
        if (x0 <= spanLeft)
            out.left = 0;
        if (x1 >= spanRight)
            out.right = static_cast<int32_t>(targetWidth);
    }
    out.left = clampTo(out.left, targetWidth);
    out.right = clampTo(out.right, targetWidth);
    out.top = clampTo(out.top, targetHeight);
    out.bottom = clampTo(out.bottom, targetHeight);
    return out;
}

DisplayMap DisplayMap::scaled(double factor) const
{
    const auto side = [factor](uint32_t target) {
        return static_cast<uint32_t>(std::max(1.0, std::round(static_cast<double>(target) * factor)));
    };
    const uint32_t newWidth = side(targetWidth);
    const uint32_t newHeight = side(targetHeight);
    if (newWidth == targetWidth && newHeight == targetHeight)
        return *this;
    DisplayMap out = *this;
    out.targetWidth = newWidth;
    out.targetHeight = newHeight;
    if (exact()) {
        out.scaleX = static_cast<float>(newWidth) / width;
        out.scaleY = static_cast<float>(newHeight) / height;
        return out;
    }
    // A target that had no pixels gives no proportion: its scales stay.
    const auto grow = [](uint32_t now, uint32_t before) {
        return before == 0 ? 1.0f : static_cast<float>(now) / static_cast<float>(before);
    };
    const float growX = grow(newWidth, targetWidth);
    const float growY = grow(newHeight, targetHeight);
    out.scaleX *= growX;
    out.scaleY *= growY;
    out.offsetX *= growX;
    out.offsetY *= growY;
    return out;
}

PictureTransform displayMapTransform(const PicturePlacement& placement, const DisplayMap& source,
                                     const DisplayMap& destination)
{
    PictureTransform out;
    if (placement.singleTexel) {
        out.scaleX = -1.0f;
        out.scaleY = destination.scaleX;
        out.offsetX = (static_cast<float>(placement.px) + 0.5f - destination.sourceLeft()) * destination.scaleX;
        out.offsetY = (static_cast<float>(placement.py) + 0.5f - destination.sourceTop()) * destination.scaleY;
        return out;
    }
    out.scaleX = destination.scaleX / source.scaleX;
    out.scaleY = destination.scaleY / source.scaleY;
    out.offsetX = (source.sourceLeft() + static_cast<float>(placement.dx) - destination.sourceLeft()) *
                  destination.scaleX;
    out.offsetY = (source.sourceTop() + static_cast<float>(placement.dy) - destination.sourceTop()) *
                  destination.scaleY;
    return out;
}

DisplayMap videoMemoryMap(uint32_t scale)
{
    DisplayMap map;
    map.scaleX = map.scaleY = float(scale);
    map.targetWidth = 1024 * scale;
    map.targetHeight = 512 * scale;
    return map;
}

} // namespace qv
