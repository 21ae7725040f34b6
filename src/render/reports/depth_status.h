#pragma once

// How the modern frame's depth is kept, in the reports' depth line, and the step in
// distance the reversed depth tells apart.

#include <cstdint>
#include <string>

namespace qv {

struct DepthRecord;
struct RendererOptions;

// The depth plane as the backend describes it.
struct DepthPlaneDescription {
    bool float32 = true; // else 24-bit fixed point
    bool readable = false;
    uint32_t samples = 1;
    std::string note;
};

// Depth is stored reversed, d = kDepthNear / z: the near plane at 1, falling toward 0.
inline constexpr double kDepthNear = 0.0625;

// "  depth: ..." with its line feed; the options may be absent.
std::string depthStatus(const RendererOptions* options, const DepthRecord& resolves,
                        const DepthPlaneDescription& plane);
// The smallest difference in distance the depth tells apart at a distance in the title's
// units; at the near plane or nearer, the step at depth 1.
double depthStepAt(double distance);

} // namespace qv
