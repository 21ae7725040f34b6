#include "world/host/lamp_angle_runs.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool lampAngleRuns(const std::vector<float>& angles, std::vector<AngleRun>& runs)
{
    runs.clear();
    for (size_t i = 1; i < angles.size(); ++i) {
        const float step = angles[i] - angles[i - 1];
        // Steps that differ by rounding alone continue the run.
        if (!runs.empty() && std::fabs(step - runs.back().step) <= std::max(std::fabs(step), 1.0f) * 1e-4f)
            ++runs.back().count;
        else
            runs.push_back({angles[i - 1], step, 1});
    }
    return runs.size() <= mostAngleRuns;
}

} // namespace qv
