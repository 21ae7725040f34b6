#pragma once

// The frame ledger's paragraph and the frame pictures' line of the renderer reports, and
// the scene size the display line names. They only read.

#include "render/display/frame_ledger.h"

#include <cstdint>
#include <string>

namespace qv {

struct FramePictureCounts;

// The ledger's counters, the picture and world on display, and the newest four frames,
// newest first.
std::string frameLedgerStatus(const FrameLedger& ledger, const LedgerRect& display);
// One line of the two slots' counters.
std::string picturesStatus(const FramePictureCounts& pictures);

// The sizes the scene's size is chosen from: the window's, and the render size asked for
// (0 when not asked) with whether it is forced past the window.
struct SceneSizeAsk {
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    uint32_t askedWidth = 0;
    uint32_t askedHeight = 0;
    bool forced = false;
};

// The asked size when it is asked whole and either forced or within the window; else the
// window's. Both sides follow the one test.
uint32_t sceneWidth(const SceneSizeAsk& sizes);
uint32_t sceneHeight(const SceneSizeAsk& sizes);

} // namespace qv
