#pragma once

// What the backend's frame code hands the scene resolve each drawn frame for the frame's
// picture of its own, and what it gets back.

#include "render/display/frame_ledger.h"
#include "render/frame/picture_plan.h"

#include <cstdint>

namespace qv {

struct PictureInput {
    LedgerRect worldRect; // the console rectangle the frame's world is drawn in
    bool hasWorldRect = false;
    bool hasBatches = false;
    bool drawsWorld = false;
    bool drawsIntoPicture = false;
    bool advancedWorld = false;
    bool stageTilesDrawn = false;
    bool fixedSize = false;
    uint32_t fixedWidth = 0, fixedHeight = 0;
    uint32_t hostWidth = 0, hostHeight = 0;
    uint32_t chosenWidth = 0, chosenHeight = 0;
    uint32_t internalScale = 1;
    LedgerRect displayRect; // the console's displayed rectangle
    uint64_t hostFrame = 0;
};

enum class PictureKind : uint8_t {
    none,           // the frame draws no picture of its own
    modern,         // a picture of its own over the modern world
    advancedLinear, // a picture of its own with the advanced world in linear light
    continued,      // continuing a held picture
};

struct PictureResult {
    PicturePlan plan;
    PictureKind kind = PictureKind::none;
    bool advancedLinear = false;
    bool modern = false;
    uint64_t worldOnDisplay = 0; // the newest held world containing the display rectangle
};

} // namespace qv
