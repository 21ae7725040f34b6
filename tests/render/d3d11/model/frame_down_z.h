#pragma once
// A model pass frame looking down +z from the origin over a square picture: one unit across
// the picture at distance 1, the reversed depth's near plane at 1/16, self-shadow slices of
// 4096 texels.

#include "render/model_pass/model_frame.h"

#include <cstdint>

namespace qv::test {

inline void lookDownZ(ModelFrame& block, uint32_t side)
{
    block.mfR0 = {1, 0, 0, 0};
    block.mfR1 = {0, 1, 0, 0};
    block.mfR2 = {0, 0, 1, 0};
    block.mfProj = {1, 1, 0, 0};
    block.mfDepth = {0, 0.0625f, 1, 0};
    block.mfMisc = {1, 4096, 0, 0};
    block.mfViewport = {0, 0, float(side), float(side)};
}

} // namespace qv::test
