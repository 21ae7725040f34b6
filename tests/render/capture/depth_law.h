#pragma once

#include "render/capture/capture_records.h"

namespace qv {

// A law that is clear up to screen depth 500 and complete at 1000 (H 1000).
inline DepthCue farLaw()
{
    DepthCue cue;
    cue.dqa = -256;
    cue.dqb = 2 << 24;
    cue.h = 1000;
    cue.uses = 40;
    cue.farColour[0] = 16 * 255;
    cue.farColour[1] = 16 * 51;
    cue.farColour[2] = -16;
    return cue;
}

} // namespace qv
