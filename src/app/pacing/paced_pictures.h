#pragma once

// The pictures' thread as the frame pipeline reaches it once a vblank: the renderer taken
// back, the wait that took, whether the thread is wanted, and the vblank's pictures lent to
// it (or the scheduled poses drawn).

#include <cstdint>
#include <string>

namespace qv {

class DisplayPacer;

class PacedPictures {
public:
    virtual ~PacedPictures() = default;
    // Takes the renderer back from the pictures' thread; the text names the caller; the ms
    // waited.
    virtual double recall(const std::string& reason) = 0;
    // The recall waits since last asked, zeroed as they are read; -1 before the pictures'
    // thread has started.
    virtual double takeRecallWaitMs() = 0;
    // `renderer.thread` wants the pictures' thread and it has not failed to start.
    virtual bool threadWanted() const = 0;
    // The poses each unpaced vblank draws; 0 for none.
    virtual int32_t posesAsked() const = 0;
    // Whether this vblank's pictures go to the pictures' thread, which poses the engine's
    // world before each present (so the vblank's console frame is never shown as built).
    virtual bool posesWorld(DisplayPacer& pacer, bool paced) const = 0;
    // Lends the renderer to the pictures' thread for this vblank when the pacer's plan says
    // so, or draws the vblank's scheduled poses.
    virtual void lendPictures(DisplayPacer& pacer, bool paced) = 0;
    virtual void scheduledPoses(DisplayPacer& pacer, int32_t poses) = 0;
    // The performance record's note on the thread: whether it is wanted, started and lent.
    virtual std::string threadNote(const DisplayPacer& pacer) const = 0;
};

} // namespace qv
