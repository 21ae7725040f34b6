#include "render/frame/standing_light_note.h"

#include "render/sun/sun_draw_tally.h"

#include <algorithm>
#include <cmath>

namespace qv {

SunBodyLens sunBodyLensOf(const SunDrawTally& tally)
{
    SunBodyLens body;
    body.drawn = tally.sunBodyDraws > 0;
    if (!body.drawn)
        return body;
    body.lensKnown = tally.hasProjection != 0;
    body.lensH = tally.lens;
    body.screen[0] = (tally.bounds[0] + tally.bounds[2]) / 2.0f - float(tally.areaOrigin[0]);
    body.screen[1] = (tally.bounds[1] + tally.bounds[3]) / 2.0f - float(tally.areaOrigin[1]);
    body.offset[0] = tally.gteOffset[0];
    body.offset[1] = tally.gteOffset[1];
    return body;
}

void noteStandingLight(StandingLight& light, const SunBodyLens& body, const std::vector<ProjectionCamera>& cameras,
                       uint32_t frame, bool ghostChain)
{
    light.drift = -1.0f;
    light.error = -1.0f;
    if (light.seen)
        ++light.since;
    if (!body.drawn) {
        ++light.noBody;
        light.ghostChain += ghostChain ? 1 : 0;
        return;
    }
    const ProjectionCamera* camera = body.lensKnown ? cameraForLens(cameras, body.lensH, body.offset[0], body.offset[1])
                                                    : nullptr;
    if (!camera || !(body.lensH > 0.0f)) {
        ++light.unknownLens;
        return;
    }
    const float(&r)[3][3] = camera->rotation; // world to view, row by row
    if (light.seen) {
        float view[3] = {};
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 3; ++i)
                view[row] += r[row][i] * light.direction[i];
        if (view[2] <= 0.0f) {
            ++light.behind;
        } else {
            const float dx = body.offset[0] + body.lensH * view[0] / view[2] - body.screen[0];
            const float dy = body.offset[1] + body.lensH * view[1] / view[2] - body.screen[1];
            light.error = std::sqrt(dx * dx + dy * dy);
            light.carried = light.since;
            light.longestCarry = std::max(light.longestCarry, light.carried);
            ++light.predictions;
            if (light.error > light.worstError) {
                light.worstError = light.error;
                light.worstErrorFrame = frame;
            }
        }
    }
    // The body's ray in the camera's axes, turned into the world's.
    const float ray[3] = {(body.screen[0] - body.offset[0]) / body.lensH,
                          (body.screen[1] - body.offset[1]) / body.lensH, 1.0f};
    float direction[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int row = 0; row < 3; ++row)
            direction[i] += r[row][i] * ray[row];
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                   direction[2] * direction[2]);
    if (!(length > 0.0f)) {
        ++light.unknownLens;
        return;
    }
    for (float& d : direction)
        d /= length;
    if (light.seen) {
        const float cosine = std::clamp(direction[0] * light.direction[0] + direction[1] * light.direction[1] +
                                            direction[2] * light.direction[2],
                                        -1.0f, 1.0f);
        light.drift = std::acos(cosine) * 57.29578f;
        if (light.drift > light.worstDrift) {
            light.worstDrift = light.drift;
            light.worstDriftFrame = frame;
        }
    }
    std::copy(direction, direction + 3, light.direction);
    light.seen = true;
    ++light.measured;
    light.since = 0;
}

} // namespace qv
