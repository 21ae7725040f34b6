#pragma once

// The modern world as the frame pipeline reaches it: stepped once a vblank at a world time
// the pacing chooses, and its timeline. A host without a world of the engine's gives none, and the vblank is paced
// on the game's own pictures.

#include <functional>

namespace qv {

class PacedWorld {
public:
    virtual ~PacedWorld() = default;
    // Steps the world with a world-time function (possibly empty) and whether the vblank's
    // poses are scheduled; the world's time of the vblank, -1 when it did not step active
    // with a function.
    virtual double step(const std::function<double()>& worldTime, bool scheduled) = 0;
    // The world's timeline, in vblanks.
    virtual double timeline() = 0;
};

} // namespace qv
