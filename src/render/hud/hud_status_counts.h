#pragma once

// What the HUD stage counts for its status line beyond what drawing it keeps: the game's own
// HUD primitives it left out, the game's primitives painted after its HUD began and the
// presents that carried a caption.

#include <cstdint>

namespace qv {

struct HudStatusCounts {
    uint64_t frames = 0;          // frames counted
    uint64_t leftOut = 0;         // the game's own HUD primitives left out over those frames
    uint64_t lateFrames = 0;      // frames on which game primitives were painted after the HUD began
    uint64_t lateCounted = 0;     // the frames counted for that
    uint32_t lateThisFrame = 0;   // such primitives this frame
    uint64_t captionPresents = 0; // presents on which a caption was set as text
    bool gameHudShown = false;    // the game's own HUD shown this frame
};

} // namespace qv
