#include "render/d3d12/ground/d3d12_rate_state.h"

#include "base/format_text.h"

namespace qv {

void D3D12RateState::decide(const RateFrameFacts& facts)
{
    enabled = facts.enabled;
    tilePixels = facts.tile;
    const char* why = !facts.enabled         ? "renderer.vrs is off"
                      : facts.tier < 2       ? "the device has no image-based shading rates (VRS tier 2)"
                      : facts.tile == 0      ? "the device names no rate image tile"
                      : !facts.advancedWorld ? "the frame draws no advanced world"
                      : !facts.ratesMeasured
                          ? "no rates yet for a world this size (they are measured from the frame before)"
                          : nullptr;
    shaded = why == nullptr;
    reason = why ? why : "";
    if (shaded)
        ++framesShaded;
    else if (enabled)
        ++framesNot;
}

std::string D3D12RateState::describe(const float levels[2], bool has4x4) const
{
    if (!enabled && framesShaded == 0 && framesMeasured == 0)
        return "  vrs: off (renderer.vrs)\n";
    const std::string state = shaded ? "this frame's ground shaded by the rates" : "not this frame: " + reason;
    const std::string fourByFour = has4x4 ? strprintf(", 4x4 below %.2f", double(levels[1]))
                                          : " (no 4x4 on this device)";
    std::string last;
    if (readBack) {
        const double sum = double(tiles1x1 + tiles2x2 + tiles4x4);
        const auto share = [sum](uint64_t n) { return sum > 0 ? double(n) * 100.0 / sum : 0.0; };
        last = strprintf("; the last read back: %.1f%% of tiles 1x1, %.1f%% 2x2, %.1f%% 4x4", share(tiles1x1),
                         share(tiles2x2), share(tiles4x4));
    }
    return strprintf("  vrs: %s; tiles %u px, 2x2 below %.2f levels%s; %llu frames' ground shaded so, %llu not, %llu "
                     "frames measured%s\n",
                     state.c_str(), tilePixels, double(levels[0]), fourByFour.c_str(), (unsigned long long)framesShaded,
                     (unsigned long long)framesNot, (unsigned long long)framesMeasured, last.c_str());
}

} // namespace qv
