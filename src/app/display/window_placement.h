#pragma once

// Where a window opens: never larger than its monitor's work area nor off it. A client that
// does not fit is made smaller with its aspect kept: to the largest whole multiple of the
// console's 320x240 picture that fits when it was such a multiple, else scaled down whole.

#include "platform/window.h"

#include <cstdint>

namespace qv {

struct WindowPlacement {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    plat::Rect outer; // the window with its frame, on the desktop
};

struct PlacementAsk {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // The frame around a client of size 0x0 (left and top negative), at the window's density.
    plat::Rect frame;
    // The window's rectangle now; its top-left is kept as far as the work area allows.
    plat::Rect now;
    // A new window is centred in the work area instead.
    bool centre = false;
    // The command line asked for the size: it is kept even when larger than the work area.
    bool sizeAsked = false;
};

WindowPlacement placeWindow(const PlacementAsk& ask, const plat::Rect& workArea);

} // namespace qv
