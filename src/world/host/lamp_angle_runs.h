#pragma once

// A lamp table's rising angles as runs of even steps: the GPU finds a table's cell by them,
// so a table whose angles need more runs than it holds is refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct AngleRun {
    float first = 0.0f;
    float step = 0.0f;
    uint32_t count = 0;
};

inline constexpr size_t mostAngleRuns = 8;

// Empties the runs and describes the angles by them; false when they need more than
// mostAngleRuns.
[[nodiscard]] bool lampAngleRuns(const std::vector<float>& angles, std::vector<AngleRun>& runs);

} // namespace qv
