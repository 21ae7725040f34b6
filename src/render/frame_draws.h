#pragma once

// The held copy of a console frame's draws: the draws the title marked as its own 2D over
// the world, with the uploads their texels came from, kept so that pictures drawn between
// console frames can draw them again.

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/console_frame_backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct FrameDraws {
    static constexpr int32_t noOrigin = INT32_MIN;

    // Empties every list, releasing the held uploads' pixels, and forgets the origin.
    void clear();

    std::vector<uint8_t> marks; // 0 not the title's, 1 the console's own HUD, 2 its 2D over the world
    std::vector<DrawCmd> draws;
    std::vector<WorldOverlay::Upload> drawUploads;
    std::vector<uint64_t> drawValues;
    std::vector<uint8_t> drawBytes;
    std::vector<VramWrite> uploads;
    std::vector<uint8_t> kept;
    uint64_t frameSerial = 0;
    int32_t originX = noOrigin;
    int32_t originY = noOrigin;
    bool valid = false;
    std::string reason;
    uint32_t keptCount = 0;
    uint32_t hudCount = 0;
    bool hudState = false;
    uint32_t missingTextures = 0;
};

} // namespace qv
