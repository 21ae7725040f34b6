#pragma once

// Where the console's display lands in a window: a 4:3 rectangle, or the display's own
// aspect when that is not 4:3.

#include <cstdint>

namespace qv {

struct DisplayFit {
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Rect&) const = default;
    };

    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t sourceWidth = 320; // the display's size
    int32_t sourceHeight = 240;
    Rect fit;
    Rect whole;
    float scaleX = 1.0f; // target pixels per console pixel
    float scaleY = 1.0f;
};

// The largest 4:3 rectangle centred in the window.
DisplayFit::Rect fourByThree(int32_t windowWidth, int32_t windowHeight);

// The display's fit in the window; a source size of 0 stands for 320 by 240.
DisplayFit fitDisplay(int32_t windowWidth, int32_t windowHeight, int32_t sourceWidth, int32_t sourceHeight);

} // namespace qv
