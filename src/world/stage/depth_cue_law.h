#pragma once
// The console's depth-cue law read backwards: the screen depth at which a law of slope dqa,
// offset dqb and lens h reaches a cue level, as the frame's capture and the stage's ramp both
// ask it.

#include <cstdint>

namespace qv {

// The screen depth at which the law reaches the level (0 clear, 4096 complete); 0 when the
// law has no slope or lens, or never reaches the level.
int64_t depthCueDepth(int32_t dqa, int32_t dqb, uint32_t h, int32_t level);

} // namespace qv
