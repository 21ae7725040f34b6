#include "render/display/quiet_frame.h"

#include "console/gpu.h"
#include "render/pass_prep/draw_list_coverage.h"

namespace qv {

bool isQuietFrame(const Gpu* gpu, const LedgerRect& display, const LedgerRect& world)
{
    if (!gpu)
        return false;
    const GpuDisplayState& area = gpu->publishedDisplay;
    if (area.colour24 || area.width == 0 || area.height == 0)
        return false;
    const bool worldHasArea = world.x1 > world.x0 && world.y1 > world.y0;
    if (worldHasArea && world.overlaps(display))
        return false;
    return !drawListCoverage(gpu->publishedDraws, display.x0, display.y0, display.x1, display.y1).drawn();
}

} // namespace qv
