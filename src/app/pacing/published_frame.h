#pragma once

// What the vblank publishes for the frame pipeline, as one value: the frame the console
// published, the display settings and the window as they stand, and how the run goes.

#include "render/frame_input.h"

#include <cstdint>
#include <string>

namespace qv {

// The spans the slice hook measured just before the vblank's pacing, in ms.
struct VblankSpans {
    double pumpMs = 0.0;
    double soundMs = 0.0;
    double stageMs = 0.0; // the advanced stage's update with the disc change's step
    double discMs = -1.0; // the disc change's step alone; -1 when it did not run
};

struct PublishedFrame {
    uint64_t frame = 0;       // the machine's vblank counter; 0 without a machine
    FrameInput input;         // the frame record the renderer in force takes
    bool hasCommands = false; // the GPU published draws this vblank
    int32_t displayLine = 0;  // the first video-memory line of the display area

    // `display.vsync`, `display.vrr` (0 auto, 1 on, 2 off), `display.max_fps` (0 automatic,
    // -1 unlimited, else the limit) and `debug.composed_window`.
    bool vsync = false;
    int32_t vrr = 0;
    double maxFps = 0.0;
    bool composedWindow = false;

    // Why the window shows nothing (minimised, the session locked, the display off); empty
    // while it shows. A drag or size of the window ended since the last vblank.
    std::string hiddenReason;
    bool windowDragged = false;

    bool turbo = false;        // the run goes uncapped
    bool discChanging = false; // a disc change steps: nothing is drawn
    bool renderPaused = false; // the debug port's "render pause": a held game presents nothing
    bool paused = false;       // the run is paused: the engine's world is not paced
    // The run is driven from outside (the debug server in use, a trace or an input
    // replayed): a hidden window does not stop the pictures.
    bool drivenFromOutside = false;

    VblankSpans spans;
    // The advanced stage's check, decision and application, ms; -1 when they did not run.
    double stageParts[3] = {-1.0, -1.0, -1.0};
};

} // namespace qv
