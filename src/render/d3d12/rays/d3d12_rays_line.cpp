#include "render/d3d12/rays/d3d12_rays_line.h"

#include <vector>

namespace qv {

std::string tracedByRay(const ModelFrame& block, bool pathTracer)
{
    std::vector<const char*> parts;
    if (block.mfRt[0] > 0.5f)
        parts.push_back("the sun's shadows");
    if (block.mfRt2[0] > 0.5f)
        parts.push_back("the reflections");
    if (block.mfRt[2] > 0)
        parts.push_back("the occlusion");
    if (block.mfRt10[0] > 0.5f)
        parts.push_back("the probes");
    if (block.mfRt10[3] > 0)
        parts.push_back("the light at each pixel");
    if (pathTracer)
        parts.push_back("the path tracer");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + std::string(parts[i]);
    return text;
}

std::string softwareTraceText(uint32_t modelTriangles, uint32_t worldTriangles, uint32_t forestTrees, bool ground)
{
    return "traced in software through the placed models' " + std::to_string(modelTriangles) + " triangles" +
           (worldTriangles > 0 ? " and the world's " + std::to_string(worldTriangles) + " triangles" : std::string()) +
           (forestTrees > 0 ? " and the forest's " + std::to_string(forestTrees) + " trees" : std::string()) +
           (ground ? " and the ground by its maps" : "");
}

std::string raysLineText(const RaysLineState& state)
{
    std::string text = "  rays";
    if (!state.traced)
        return text + ": none asked\n";
    if (!state.what.empty())
        text += " (" + state.what + ")";
    text += ": ";
    if (!state.software)
        text += "the device's inline ray queries through the frame's top level";
    else if (state.ready)
        text += softwareTraceText(state.triangles, state.worldTriangles, state.forestTrees, state.ground) +
                " (the device has no inline ray queries)";
    else
        text += "traced in software (the device has no inline ray queries)";
    if (!state.ready)
        text += ", none this frame: " + state.reason;
    return text + "\n";
}

} // namespace qv
