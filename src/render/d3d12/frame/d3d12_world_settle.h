#pragma once
// What the frame's world tells the host about settling: whether it is the advanced world,
// whether it was drawn this frame, how much of the displayed picture it covers (its
// weight), and whether its ray-traced structures were ready this frame. Only a frame of the
// advanced world drawn over more than half the picture with its rays ready asks the host
// for frames to settle in: five.

#include "render/display/frame_ledger.h"

#include <cstdint>

namespace qv {

struct D3D12WorldSettle {
    static constexpr int32_t kFrames = 5;

    // The frames the host lets the world settle in: kFrames when the world is the advanced
    // one, drawn, weighs over one half and its rays were ready; else 0.
    int32_t frames() const;

    bool advanced = false;
    bool drawn = false;
    float weight = 0.0f; // the share of the displayed rectangle the world's view covers, 0 to 1
    bool raysReady = false;
};

// The share of the displayed rectangle that the world's view covers: 0 when either is empty.
float worldWeight(const LedgerRect& view, const LedgerRect& displayed);

} // namespace qv
