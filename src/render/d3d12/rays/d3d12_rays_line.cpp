#include "render/d3d12/rays/d3d12_rays_line.h"

namespace qv {

std::string raysLineText(const RaysLineState& state)
{
    std::string text = "  rays: ";
    if (!state.traced)
        return text + "none asked\n";
    if (!state.software)
        text += "the device's inline ray queries through the frame's top level";
    else if (state.ready)
        text += "traced in software through the placed models' " + std::to_string(state.triangles) +
                " triangles (the device has no inline ray queries)";
    else
        text += "traced in software (the device has no inline ray queries)";
    if (!state.ready)
        text += ", none this frame: " + state.reason;
    return text + "\n";
}

} // namespace qv
