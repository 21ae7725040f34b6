#pragma once

// What the pictures' loop sees of its surroundings while it holds the renderer: the time,
// and the main thread's ask to have the renderer back.

#include <cstdint>

namespace qv {

class PictureEnv {
public:
    virtual ~PictureEnv() = default;

    // The steady clock, in nanoseconds.
    virtual int64_t now() = 0;
    // Called at the top of each turn of the loop.
    virtual void turn() = 0;
    // Waits until the deadline (steady clock, ms) or the ask back, spinning its last
    // moment when asked to; true when asked back.
    virtual bool waitUntil(double deadlineMs, bool spin) = 0;
    virtual bool askedBack() = 0;
};

} // namespace qv
