#include "world/sun/held_sun.h"

#include "world/ground/ground_angles.h"

#include <algorithm>
#include <cmath>

namespace qv {

void HeldSun::take(const float world[3], const SunLight& withBody)
{
    std::copy(world, world + 3, direction);
    body = withBody;
    held = true;
    framesSinceHeld = 0;
}

void holdSunDirection(HeldSun& held, SunLight& body, bool bodyFlagged, const float* transform)
{
    ++held.frameCount;
    held.lastChange = -1.0f;
    if (!body.drawn) {
        ++held.framesWithoutBody;
        if (bodyFlagged)
            ++held.framesWithoutBodyFlagged;
    }
    const bool known = body.drawn && body.lensKnown;
    if (known && transform) {
        float world[3];
        for (int i = 0; i < 3; ++i)
            world[i] = transform[i] * body.view[0] + transform[3 + i] * body.view[1] + transform[6 + i] * body.view[2];
        const float length = std::max(std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]),
                                      1e-6f);
        for (float& w : world)
            w /= length;
        std::copy(world, world + 3, body.world);
        body.worldGiven = true;
        if (held.held) {
            const float cosine = world[0] * held.direction[0] + world[1] * held.direction[1] +
                                 world[2] * held.direction[2];
            held.lastChange = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegreesPerRadian;
            if (held.lastChange > held.largestChange) {
                held.largestChange = held.lastChange;
                held.largestChangeFrame = held.frameCount;
            }
        }
        held.take(world, body);
        ++held.holdCount;
        return;
    }
    if (known)
        ++held.framesWithoutTransform;
    else if (held.held)
        ++held.framesSinceHeld;
}

} // namespace qv
