#include "world/atmosphere/atmo_status.h"

#include "world/render_settings/renderer_options.h"

namespace qv {

const char* atmosphereStatusName(const AtmosphereState& state)
{
    if (!state.options || state.options->skyMode != SkyMode::physical)
        return "not asked";
    if (!state.backendHasPass)
        return "this backend has no atmosphere pass";
    if (!state.titleNamedSky)
        return "the title has named no sky record";
    if (!state.worldCamera)
        return state.prepared ? "prepared atmosphere requires a world camera position and rotation"
                              : "the frame had no camera to turn a pixel into a direction";
    if (state.fitSucceeded)
        return "";
    if (state.fitMessage.empty())
        return "no fit yet";
    return state.fitMessage.c_str();
}

} // namespace qv
