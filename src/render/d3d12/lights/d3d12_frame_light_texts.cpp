#include "render/d3d12/lights/d3d12_frame_light_texts.h"

#include "base/format_text.h"

namespace qv {
namespace {

constexpr size_t kGridText = 320;
constexpr uint32_t kLampEveryRays = 4;

const char* biasName(uint32_t mode)
{
    static const char* const kNames[] = {"off", "basic", "pairwise", "ray-traced"};
    return kNames[mode < 4 ? mode : 3];
}

double perCell(uint32_t entries, uint32_t cells)
{
    return cells ? double(entries) / double(cells) : 0.0;
}

} // namespace

std::string lampShadowsText(const LampShadowFacts& facts)
{
    switch (facts.inForce) {
    case LampShadowMode::Rtxdi:
        return strprintf("RTXDI 3.1 (ReSTIR DI, fused spatiotemporal, %s bias correction) over each pixel's cell's "
                         "lamps, its reservoirs %.0f MB, %llu frames",
                         biasName(facts.biasCorrection), double(facts.reservoirBytes) / 1048576.0,
                         static_cast<unsigned long long>(facts.restirFrames));
    case LampShadowMode::Every:
        return "every lamp's by " + std::to_string(kLampEveryRays) +
               " rays over its disc at every pixel (the reference)";
    case LampShadowMode::None: return "none";
    default:
        return std::string("the two strongest's by ray") +
               (facts.asked == LampShadowMode::Rtxdi ? " (RTXDI's: " + facts.rtxdiReason + ")" : "");
    }
}

std::string describeLightGrid(const LightGridFacts& g)
{
    if ((!g.lamps && g.emitters == 0) || g.cellsX == 0 || g.cellsZ == 0)
        return {};
    std::string text = formatCut(
        kGridText,
        "; the grid %ux%u cells of %.0f units, %u with lamps, %.1f lamps a list there on average, %u at most", g.cellsX,
        g.cellsZ, double(g.cellSize), g.lampCells, perCell(g.lampEntries, g.lampCells), g.longestLamps);
    if (g.emitters > 0 && text.size() < kGridText - 1)
        text += formatCut(kGridText - text.size(),
                          "; %u emitters for the path, in %u cells, %.1f a list there on average, %u at most (%u of "
                          "them kept, their lists made %u times, their rows %u; %u the frame's own)",
                          g.emitters, g.emitterCells, perCell(g.emitterEntries, g.emitterCells), g.longestEmitters,
                          g.emitters - g.framesOwnEmitters, g.emitterListsMade, g.emitterRows, g.framesOwnEmitters);
    if (g.bodyLamps > 0 && text.size() < kGridText - 1)
        text += formatCut(kGridText - text.size(), "; %u bodies' lamps among them, through %u measured tables",
                          g.bodyLamps, g.measuredTables);
    return text;
}

} // namespace qv
