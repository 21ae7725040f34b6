#pragma once

// What the display shows at a refresh, and where in the target: the console's displayed
// video memory, or a picture slot of the frame's own, placed by the display's fit.

#include "render/display/display_fit.h"
#include "render/display/frame_ledger.h"

#include <cstdint>

namespace qv {

struct DisplayRequest {
    LedgerRect display; // the console's displayed area of video memory
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t offsetX = 0; // a viewport's origin inside the target
    int32_t offsetY = 0;
    bool freeFit = false; // a target of another size: no whole-step sizing
    bool keepFourByThree = false;
    uint32_t pictureHeight = 0; // the drawn picture's height in target pixels
    bool passThrough = false;
};

struct DisplayPlan {
    int32_t slot = -1;      // the picture slot shown, or -1 for video memory
    bool widened = false;   // the slot shows more columns than the display
    bool rowsMoved = false; // the slot covers other rows than the display
    DisplayFit fit;
    DisplayFit::Rect chosen;  // where the picture goes in the target
    DisplayFit::Rect picture; // the part of the target the shown rows fill
    float source[4] = {};     // x, y, width, height sampled
    bool passThrough = false;
};

// The picture slot a display shows: its number, the rectangle it was drawn for and the
// console width its map shows.
struct ShownSlot {
    int32_t slot = -1;
    LedgerRect rect;
    float sourceWidth = 0.0f;
};

// The plan for a display showing the given slot (slot -1: video memory).
DisplayPlan placeDisplay(const DisplayRequest& request, const ShownSlot& shown);

} // namespace qv
