#pragma once

// What the renderer in force is handed once a vblank.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class Gpu;
class SceneCapture;
struct MoviePicture;
struct StageFrame;

struct FrameInput {
    uint64_t frame = 0;                    // the machine's vblank counter
    const Gpu* gpu = nullptr;              // its published frame and display state; null when not taken
    const SceneCapture* capture = nullptr; // the console's draw commands, while captured
    const uint8_t* ram = nullptr;          // the machine's main RAM and scratchpad
    const uint8_t* scratchpad = nullptr;
    bool wide = false; // a widescreen factor applies
    float widen = 1.0f;
    int32_t hostUiWidth = 0;
    int32_t hostUiHeight = 0;
    const StageFrame* stage = nullptr; // set while a stage drives the frame
    bool inBetween = false;            // a picture drawn between console frames, with no Gpu
    double worldTime = 0.0;            // the world time such a picture was posed at, in vblanks
    // Handed over from a thread other than the window's: the renderer leaves its targets
    // and the window's size alone.
    bool otherThread = false;
    // The world of this console frame is drawn by a pose of the engine's world that follows
    // it before any present: the ground is made ready for the pose's view there, not here.
    bool worldPosed = false;
    // The engine draws this console frame's world: the poses of the host's world between it
    // and the next draw again what the frame holds of itself.
    bool worldByEngine = false;
    const std::string* hudText = nullptr; // read only while hudShown is set
    bool hudShown = false;
    const MoviePicture* movie = nullptr; // shown instead of the console's picture; null when none
    // Where the host shows the picture inside its window.
    int32_t pictureX = 0;
    int32_t pictureY = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    bool offscreen = false;           // the host wants the picture in a texture of its own
    std::function<void()> drawHostUi; // draws the host's interface over the picture
};

} // namespace qv
