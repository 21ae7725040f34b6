#pragma once

// The frame setup a backend fills for each model pass, with the stage record's look of the
// models. Values whose use belongs to the model passes are kept here in their order with
// their defaults.

#include "render/frame/frame_world.h"
#include "world/stage/stage_model_look.h"

#include <array>
#include <cstdint>

namespace qv {

struct ModelFrameSetup {
    float vramSize[2] = {1024.0f, 512.0f};
    std::array<int32_t, 6> counts{1, 1, 16, 4, 256, 2};
    float share = 0.25f;
    std::array<int32_t, 2> levels{1, 3};
    uint32_t flags = 0x01000100; // the bytes 0, 1, 0, 1 from the low byte up
    std::array<int32_t, 2> sizes{4, 24};
    std::array<uint8_t, 2> firstSwitches{1, 1};
    int32_t unset = -1;
    std::array<uint8_t, 3> secondSwitches{1, 1, 1};
    std::array<float, 4> scales{1.0f, 1.0f, 1.0f, 1.0f};
    Irradiance irradiance;
    const void* pass = nullptr;
    ModelLook look;
};

} // namespace qv
