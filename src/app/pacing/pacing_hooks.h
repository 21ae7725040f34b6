#pragma once

// What the vblank's pacing reaches in parts of the host that live elsewhere: the pictures'
// thread, the variable-refresh watch, the sound output, the modern world and the debug
// server's state. Each may stay empty; an empty one answers as a host without that part.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class DisplayPacer;
enum class VrrState : int32_t;

// The spans the slice hook measured just before the vblank's pacing, in ms.
struct VblankSpans {
    double pumpMs = 0.0;
    double soundMs = 0.0;
    double stageMs = 0.0; // the advanced stage's update with the disc change's step
    double discMs = -1.0; // the disc change's step alone; -1 when it did not run
};

struct PacingHooks {
    // The pictures' recall-wait total in ms, zeroed as it is read; -1 before the pictures'
    // thread has started.
    std::function<double()> takeRecallWaitMs;
    // Asks the variable-refresh watch again about the window's display; its answer.
    std::function<VrrState()> askVrr;
    // Tells the sound output whether this vblank is paced.
    std::function<void(bool paced)> soundPaced;
    // The run is paused by the host keys.
    std::function<bool()> paused;
    // `renderer.thread` wants the pictures' thread and it has not failed to start.
    std::function<bool()> pictureThreadWanted;
    // The run is driven from outside: the debug server in use, a trace or an input replayed.
    std::function<bool()> drivenFromOutside;
    // Poses a vblank that `debug.poses` schedules; 0 for none.
    std::function<int32_t()> scheduledPoses;
    // Gives the modern world its step with a world-time function (possibly empty) and
    // whether the vblank's poses are scheduled; the world's time of the vblank, -1 when it
    // did not step active with a function.
    std::function<double(const std::function<double()>& worldTime, bool scheduled)> stepWorld;
    // Lends the renderer to the pictures' thread for this vblank, or runs the scheduled poses.
    std::function<void(DisplayPacer&, bool paced)> lendPictures;
    std::function<void(DisplayPacer&, int32_t poses)> runScheduledPoses;
    // The modern world's timeline, in vblanks.
    std::function<double()> worldTimeline;
    // Describes the world's last posing, for the report of a slow present.
    std::function<void(std::string&)> posingReport;
    // Writes the host's status notes on the display, variable refresh and the thread.
    std::function<void()> statusNotes;
};

} // namespace qv
