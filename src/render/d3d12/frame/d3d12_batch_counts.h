#pragma once
// What the frame's console records leave for the reports (beside the draws the draw state
// refused, which the backend counts with its own): passes drawn plainly for want of the
// picture they sample, those drawn over it, and the passes a record's pass list turned from
// the sky's own into a plain one, and the view blocks the pieces of widened records staged.

#include <cstdint>

namespace qv {

struct D3D12BatchCounts {
    uint64_t withoutPicture = 0;
    uint64_t extraPasses = 0;
    uint64_t heldPictures = 0; // passes drawn over a held picture or a copy of the mirror
    uint64_t pieceBlocks = 0;  // view blocks staged for the pieces of widened records
};

} // namespace qv
