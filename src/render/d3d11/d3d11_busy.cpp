// Whether the backend is still preparing, and why.
#include "render/d3d11/d3d11_impl.h"

#include "base/format_text.h"
#include "base/time_units.h"
#include "platform/clock.h"
#include "render/ground_build/terrain_stage.h"

#include <cmath>

namespace qv {

namespace {

// Readings in a row that must leave the exposure alone before the picture counts as settled.
constexpr uint32_t kSteadyReadings = 2;

} // namespace

bool D3D11Renderer::Impl::busy(std::string* reason) const
{
    if (scene.terrain->busyReason(reason))
        return true;
    if (scene.atmosphere.isPending(reason))
        return true;
    const AtmoStage& sky = scene.atmosphere;
    if (sky.metered() && sky.metering.hasMeter && sky.metering.settledInRow < kSteadyReadings) {
        if (reason) {
            const float present = sky.metering.exposure, target = sky.metering.target;
            const double toGo = present > 0.0f && target > 0.0f ? std::log2(double(target) / present) : 0.0;
            *reason = formatText("the camera's exposure is still adapting to the frame (%.2f EV to go, %u of %u "
                                 "steady readings)",
                                 toGo, sky.metering.settledInRow, kSteadyReadings);
        }
        return true;
    }
    uint64_t frames = 0;
    if (modelPass.recentFirstUse(monotonicMs() / 1000.0, frames)) {
        if (reason)
            *reason = "a model program first used " + std::to_string(frames) +
                      " frames ago: the driver may still be rebuilding it";
        return true;
    }
    if (reason)
        reason->clear();
    return false;
}

} // namespace qv
