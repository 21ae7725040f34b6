#include "world/stage/depth_cue_law.h"

namespace qv {

int64_t depthCueDepth(int32_t dqa, int32_t dqb, uint32_t h, int32_t level)
{
    if (dqa == 0 || h == 0)
        return 0;
    const double q = (double(level) * 4096.0 - double(dqb)) / double(dqa);
    if (q <= 0.0)
        return 0;
    const double depth = double(h) * 65536.0 / q;
    return depth > 0.0 && depth < 1e9 ? int64_t(depth + 0.5) : 0;
}

} // namespace qv
