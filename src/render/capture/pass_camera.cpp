#include "render/capture/pass_camera.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

void PassCamera::checkRotation()
{
    const float* r = rotation;
    float error = 0.0f;
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            const float dot = r[i] * r[j] + r[3 + i] * r[3 + j] + r[6 + i] * r[6 + j];
            error = std::max(error, std::fabs(dot - (i == j ? 1.0f : 0.0f)));
        }
    }
    orthonormalityError = error;
    determinant = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                  r[2] * (r[3] * r[7] - r[4] * r[6]);
}

const PassCamera* firstPositionedCamera(const std::vector<PassCamera>& cameras)
{
    const auto it = std::find_if(cameras.begin(), cameras.end(),
                                 [](const PassCamera& camera) { return camera.valid && camera.hasPosition; });
    return it == cameras.end() ? nullptr : &*it;
}

PassCamera* firstPositionedCamera(std::vector<PassCamera>& cameras)
{
    return const_cast<PassCamera*>(firstPositionedCamera(std::as_const(cameras)));
}

const PassCamera* firstValidCamera(const std::vector<PassCamera>& cameras)
{
    const auto it = std::find_if(cameras.begin(), cameras.end(), [](const PassCamera& camera) { return camera.valid; });
    return it == cameras.end() ? nullptr : &*it;
}

} // namespace qv
