// Whether the atmosphere can be drawn with yet, for the backends' busy answer and the reports.
#include "world/atmosphere/atmo_stage.h"

namespace qv {

bool AtmoStage::isPending(std::string* why) const
{
    if (fitting) {
        if (why)
            *why = "the atmosphere is being fitted on a worker thread (" + reason + ")";
        return true;
    }
    const bool advanced = options && options->skyMode == SkyMode::physical;
    if (!advanced) {
        if (why)
            why->clear();
        return false;
    }
    if (fitReady && !tableReadBack) {
        if (why)
            *why = "the atmosphere's table has been baked and not read back yet, so the ground is still lit by a "
                   "flat dome";
        return true;
    }
    return false;
}

} // namespace qv
