#pragma once
// Where a Direct3D 12 frame's console draws go, as the hub lays it out for the frame.

#include "render/display/display_map.h"

#include <cstdint>

namespace qv {

// Where a frame's console draws go: the console's video memory at the internal scale,
// unless the frame has a picture of its own in a slot, into whose targets the world may
// be carried this frame.
struct FrameDestination {
    bool ownPicture = false;
    bool linear = false;       // the picture is drawn in linear colour
    bool worldCarried = false; // the world's own set is carried into the picture
    bool layerOutput = false;  // the frame writes its layer
    uint32_t slot = 0;         // the picture slot in use, 0 or 1
    DisplayMap pictureMap;     // the console's rectangle onto the picture
    DisplayMap worldMap;       // the same onto the world's own set, at the render scale
};

} // namespace qv
