#include "render/d3d12/frame/d3d12_world_settle.h"

#include <algorithm>

namespace qv {

int32_t D3D12WorldSettle::frames() const
{
    return advanced && drawn && weight > 0.5f && raysReady ? kFrames : 0;
}

float worldWeight(const LedgerRect& view, const LedgerRect& displayed)
{
    const int64_t shown = int64_t(displayed.x1 - displayed.x0) * (displayed.y1 - displayed.y0);
    if (displayed.x1 <= displayed.x0 || displayed.y1 <= displayed.y0 || shown <= 0)
        return 0.0f;
    const int32_t x0 = std::max(view.x0, displayed.x0), y0 = std::max(view.y0, displayed.y0);
    const int32_t x1 = std::min(view.x1, displayed.x1), y1 = std::min(view.y1, displayed.y1);
    if (x1 <= x0 || y1 <= y0)
        return 0.0f;
    return float(double(int64_t(x1 - x0) * (y1 - y0)) / double(shown));
}

} // namespace qv
