#pragma once

// The pictures' thread as start-up and the frame's work reach it. Its own operations do
// nothing (as a host without that thread); the host's pictures take its place.

#include <cstdint>
#include <string>

namespace qv {

// The pictures' thread, which presents while the title runs and shows the held game.
class HeldPictures {
public:
    virtual ~HeldPictures() = default;
    // The held game's picture, while the debug server holds the game.
    virtual void presentHeld() {}
    virtual uint64_t heldPresents() const { return 0; }
    // The end of each vblank's work.
    virtual void countVblank() {}
    // The current renderer's name, kept while the renderer is lent; empty when nothing keeps it.
    virtual std::string rendererName() { return {}; }
    // The program's end: the thread stopped.
    virtual void end() {}
};

} // namespace qv
