#pragma once

// Frames of the frame pictures' tests: two buffers of video memory, and a frame drawing the
// modern world over the stage's tiles into one of them.

#include "render/frame/scene_picture.h"

namespace qv::test {

inline const LedgerRect kBufferA{0, 0, 320, 240};
inline const LedgerRect kBufferB{0, 256, 320, 496};

// The frame's picture asked at 640 x 480.
inline PictureInput worldFrame(const LedgerRect& buffer)
{
    PictureInput input;
    input.worldRect = buffer;
    input.hasWorldRect = input.hasBatches = input.drawsWorld = input.drawsIntoPicture = true;
    input.stageTilesDrawn = true;
    input.chosenWidth = 640;
    input.chosenHeight = 480;
    return input;
}

} // namespace qv::test
