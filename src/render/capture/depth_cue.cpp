#include "render/capture/capture_records.h"

#include "world/stage/depth_cue_law.h"

namespace qv {

int64_t DepthCue::depthAt(int32_t level) const
{
    return uses == 0 ? 0 : depthCueDepth(dqa, dqb, h, level);
}

} // namespace qv
