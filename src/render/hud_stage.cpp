#include "render/hud_stage.h"

#include "render/renderer_options.h"

namespace qv {

void HudStage::keep(HudRead read)
{
    reads.push_front(std::move(read));
    if (reads.size() > readLimit)
        reads.pop_back();
}

bool HudStage::canDraw() const
{
    return settings && settings->hudMode != 0 && overlayAble && overlayStarted;
}

void HudStage::noteEmptyFrame(const std::array<int32_t, 4>& display, uint64_t frame)
{
    emptyDisplay = display;
    emptyFrame = frame;
    if (drawsRecreated() && !reads.empty())
        ++emptyFrames;
}

} // namespace qv
