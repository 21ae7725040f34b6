#pragma once

// The pictures a sprite may read back from earlier frames: whether they are tracked, and
// where a 15-bit sprite's texels lie against its screen position.

#include "render/console_batch.h"

#include <array>

namespace qv {

struct DrawCmd;

struct FeedbackPictures {
    bool tracked() const { return tracking[0] && tracking[1]; }
    // The picture source of a 15-bit sprite (cut to its drawing area first); zeroed unless
    // pictures are tracked and the draws are not held.
    PictureSource spriteSource(const DrawCmd& cmd, bool heldDraws) const;

    std::array<bool, 2> tracking{};
};

} // namespace qv
