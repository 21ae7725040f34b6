#include "render/frame/stage_waits.h"

#include "base/format_text.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/ground/terrain_stage.h"

#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// Readings in a row that must leave the exposure alone before the picture counts as settled.
constexpr uint32_t kSteadyReadings = 2;

} // namespace

bool stageWaits(const TerrainStage* terrain, const AtmoStage& sky, std::string* reason)
{
    if (terrain && terrain->busyReason(reason))
        return true;
    if (sky.isPending(reason))
        return true;
    if (sky.metered() && sky.metering.hasMeter && sky.metering.settledInRow < kSteadyReadings) {
        if (reason) {
            const float present = sky.metering.exposure, target = sky.metering.target;
            const double toGo = present > 0.0f && target > 0.0f ? std::log2(double(target) / present) : 0.0;
            *reason = strprintf("the camera's exposure is still adapting to the frame (%.2f EV to go, %u of %u "
                                "steady readings)",
                                toGo, sky.metering.settledInRow, kSteadyReadings);
        }
        return true;
    }
    if (reason)
        reason->clear();
    return false;
}

} // namespace qv
