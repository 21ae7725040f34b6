#pragma once

// A run of the frame's console draws whose passes ask the device for the very same state
// (the `Batch` block, blend, mask and depth, textures and scissor) over vertices that follow
// one another: the device draws it with one call, in the batches' order, so its pixels are
// those of one call a batch.

#include "render/frame/console_pass.h"

#include <array>
#include <cstdint>

namespace qv {

struct D3D11ConsoleRun {
    // What a pass binds before its draw.
    struct State {
        ConsolePassLook look;
        std::array<const void*, 5> views{}; // texture, next texture, two profiles, feedback
        std::array<int32_t, 4> scissor{};
        bool operator==(const State& other) const;
    };

    // Whether a pass under `next` over the vertices from `first` carries on the run.
    bool continues(const State& next, uint32_t first) const;
    // Takes the pass in: its vertices join the run when it carries it on, else it begins a
    // new run (whose state the caller then binds); true when it joined.
    bool take(const State& next, uint32_t first, uint32_t count);
    // The run's vertices, and none from then on.
    struct Draw {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    Draw close();
    bool open() const { return count_ > 0; }

    // A frame begins: the passes the last one joined are kept as its count.
    void beginFrame();

    // Passes that joined the run before them: over the renderer's life, and in the last
    // frame drawn whole.
    uint64_t joined = 0;
    uint32_t joinedLastFrame = 0;

private:
    State state_;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    uint32_t joinedThisFrame_ = 0;
};

} // namespace qv
