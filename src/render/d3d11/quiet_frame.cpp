#include "render/d3d11/quiet_frame.h"

#include "console/gpu.h"
#include "render/pass_prep/draw_list_coverage.h"

namespace qv {

bool isQuietFrame(const Gpu* gpu, const std::array<int32_t, 4>& display, const std::array<int32_t, 4>& world)
{
    if (!gpu)
        return false;
    const GpuDisplayState& area = gpu->publishedDisplay;
    if (area.colour24 || area.width == 0 || area.height == 0)
        return false;
    const bool worldHasArea = world[2] > world[0] && world[3] > world[1];
    const bool worldOnDisplay =
        world[0] < display[2] && display[0] < world[2] && world[1] < display[3] && display[1] < world[3];
    if (worldHasArea && worldOnDisplay)
        return false;
    return !drawListCoverage(gpu->publishedDraws, display[0], display[1], display[2], display[3]).drawn();
}

} // namespace qv
