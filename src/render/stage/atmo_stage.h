#pragma once

// The atmosphere stage as the frame code asks it: whether it is ready (the advanced sky is
// asked for and its four readiness switches are on) and whether it holds a stage
// environment.

#include "render/renderer_options.h"

#include <array>

namespace qv {

struct AtmoStage {
    bool ready() const
    {
        return options && options->skyMode == 3 && switches[0] && switches[1] && switches[2] && switches[3];
    }
    bool holdsEnvironment() const { return ready() && environmentPresent; }

    const RendererOptions* options = nullptr;
    std::array<bool, 4> switches{};
    bool environmentPresent = false;
};

} // namespace qv
