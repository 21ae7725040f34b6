#pragma once

// What the scene resolve kept of the game's 2D for the overlay: of which frame, the HUD's
// primitives and the others, and the primitives dropped for want of a texture.

#include <cstdint>
#include <string>

namespace qv {

struct KeptTwoD {
    bool stateSeen = false; // a frame of the title's state has been seen
    bool gameSeen = false;  // a frame of the game's own has
    std::string reason;     // why there is none
    uint64_t vblank = 0;    // of the game's frame
    uint32_t hudPrimitives = 0;
    bool hudLeftOut = false; // the engine's HUD stands
    uint32_t kept = 0;       // primitives kept in all
    uint32_t droppedNow = 0; // for want of a texture, this frame
    uint64_t dropped = 0;    // in all
    uint64_t listsMarked = 0;
    uint64_t worldsEnded = 0;
    uint64_t posedAgain = 0; // frames posed again from what was kept
};

} // namespace qv
