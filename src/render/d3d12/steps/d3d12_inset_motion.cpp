// The insets' rectangles on the motion target, and their clear after the frame's motion.
#include "render/d3d12/steps/d3d12_inset_motion.h"

#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <cmath>

namespace qv {

std::vector<InsetRect> insetMotionRects(const std::vector<StageInset>& insets, const DisplayMap& map, int32_t originX,
                                        int32_t originY, uint32_t width, uint32_t height)
{
    const auto column = [&](float x) { return int32_t(std::lround((x - map.originX) * map.scaleX - map.offsetX)); };
    const auto row = [&](float y) { return int32_t(std::lround((y - map.originY) * map.scaleY - map.offsetY)); };
    const bool shown = map.spanLeft < map.spanRight;
    std::vector<InsetRect> out;
    for (const StageInset& inset : insets) {
        const float x0 = inset.x0 + float(originX), x1 = inset.x1 + float(originX);
        const float y0 = inset.y0 + float(originY), y1 = inset.y1 + float(originY);
        InsetRect r{column(x0), row(y0), column(x1), row(y1)};
        if (shown && x0 <= map.spanLeft)
            r.left = 0;
        if (shown && x1 >= map.spanRight)
            r.right = int32_t(width);
        r.left = std::clamp(r.left, 0, int32_t(width));
        r.right = std::clamp(r.right, 0, int32_t(width));
        r.top = std::clamp(r.top, 0, int32_t(height));
        r.bottom = std::clamp(r.bottom, 0, int32_t(height));
        if (r.left < r.right && r.top < r.bottom)
            out.push_back(r);
    }
    return out;
}

void D3D12Renderer::Impl::clearInsetMotion()
{
    D3D12Texture& target = sceneDepth.motionTarget;
    const std::vector<StageInset>& insets = resolve.stage.insets;
    if (!target.resource || insets.empty())
        return;
    const DisplayMap& map = frameDestination.ownPicture ? frameDestination.pictureMap : frameMap;
    const std::vector<InsetRect> rects = insetMotionRects(insets, map, display.x, display.y, target.width,
                                                          target.height);
    if (rects.empty())
        return;
    const float none[4] = {0, 0, 0, 0};
    for (const InsetRect& r : rects)
        clearColourRects(gpu, target, none, {{r.left, r.top, r.right, r.bottom}});
    ++motion.insetFrames;
}

} // namespace qv
