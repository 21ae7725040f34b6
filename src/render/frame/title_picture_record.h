#pragma once

// The title's picture as the frame builder picks it from the display area each frame: the
// rectangles the title offered with their silhouette hashes, and the one it accepted.

#include "core/vram_rect.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class TitleModule;

struct TitlePictureRecord {
    struct Candidate {
        VramRect rect;
        uint64_t hash = 0;
    };

    // Nothing picked, no candidates; the count of choices stays.
    void forget()
    {
        hash = 0;
        rect = {};
        displayRect = {};
        candidates.clear();
    }

    // The title is asked only when it is given and enabled and both picture flags are set.
    TitleModule* title = nullptr;
    bool titleEnabled = false;
    std::array<bool, 2> pictureFlags{};

    // The accepted picture: its hash (0 when none), its rectangle relative to the display,
    // and where it lies in video memory (x0, y0, x1, y1; x1 and y1 exclusive).
    uint64_t hash = 0;
    VramRect rect;
    std::array<int32_t, 4> displayRect{};
    std::vector<Candidate> candidates;
    uint64_t choices = 0;
};

} // namespace qv
