#pragma once

// What a frame's picture of its own is asked and planned as: the host's standing ask, the
// frame's request, and the plan of the target the picture is drawn into with its map.

#include "render/display/display_map.h"
#include "render/display/frame_ledger.h"
#include "render/frame/console_frame_backend.h"

#include <cstdint>
#include <string>

namespace qv {

// The host's ask for pictures of the frame's own, kept from frame to frame.
struct PictureAsk {
    bool asked = false;       // set from the frame input each frame
    bool granted = false;     // this frame's picture is drawn as the host asked
    float widthFactor = 1.0f; // at least 1; how much wider than the display the picture is
    std::string reason;       // why the ask is not granted; empty when it is
    uint64_t grantedFrames = 0;
    uint64_t refusals = 0;

    // A granted ask taken back: the reason kept and counted.
    void refuse(const std::string& why);
};

struct PictureRequest {
    bool advancedLinear = false;
    bool modern = false;
    bool ask = false;
    LedgerRect rect;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t scale = 1;
    bool continues = false; // the frame draws no world: it may continue a held picture
};

struct PicturePlan {
    bool hasPicture = false;
    bool granted = false; // the host's ask is met by this picture
    bool advancedLinear = false;
    uint32_t width = 0; // the size of the picture's target
    uint32_t height = 0;
    DisplayMap map;
    bool continues = false; // the picture continues the slot found for the rectangle
    int32_t slot = -1;

    TargetSize targetSize() const { return {width, height}; }
};

} // namespace qv
