#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct CaptureFrame;
struct FramePairing;

// How well one candidate camera displacement carries a pairing's earlier points onto the
// screen positions the GTE gave their later records, in pixels: over every pair, over the
// pairs that follow the pairing's consensus, and over the near pairs, where a displacement
// shows most.
struct ProjectionCheck {
    uint32_t pairs = 0;
    uint32_t scored = 0;
    // Lost at the GTE's +-1024 screen clamp.
    uint32_t dropped = 0;
    float median = 0;
    float p90 = 0;
    float p99 = 0;
    float worst = 0;
    float biasX = 0;
    float biasY = 0;
    uint32_t staticCount = 0;
    float staticMedian = 0;
    uint32_t nearPairs = 0;
    uint32_t nearCount = 0;
    float nearMedian = 0;
    float nearP90 = 0;
    uint16_t sz3Limit = 0;
    bool ok = false;
    std::string reason;
};

// Scores displacement d (the camera's movement from the earlier frame to frame `depth`)
// through rotation r (row by row) and the later frame's projection.
ProjectionCheck checkProjection(const std::array<CaptureFrame, 4>& frames, uint64_t depth, const FramePairing& pairing,
                                const float* d, const float* r);

} // namespace qv
