#pragma once

// What the renderer in force is handed once a vblank.

#include <cstdint>

namespace qv {

class Gpu;
class SceneCapture;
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
};

} // namespace qv
