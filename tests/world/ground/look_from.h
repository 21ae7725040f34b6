#pragma once
// Places a ground camera at (x, height above the zero, z), turned by yaw about the vertical
// and pitched down by pitch (radians); the world's y points down.

#include "world/ground/ground_projection.h"

#include <cmath>

namespace qv::test {

inline void lookFrom(GroundCamera& camera, float x, float height, float z, float yaw, float pitch)
{
    camera.position[0] = x, camera.position[1] = -height, camera.position[2] = z;
    const float right[3] = {std::cos(yaw), 0, -std::sin(yaw)};
    const float forward[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    const float down[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                           forward[0] * right[1] - forward[1] * right[0]};
    for (int i = 0; i < 3; ++i) {
        camera.rotation[i] = right[i];
        camera.rotation[3 + i] = down[i];
        camera.rotation[6 + i] = forward[i];
    }
}

} // namespace qv::test
