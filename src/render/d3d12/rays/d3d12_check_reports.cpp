#include "render/d3d12/rays/d3d12_check_reports.h"

#include "base/format_text.h"
#include "render/d3d12/carry/d3d12_carry_door.h"
#include "render/d3d12/rays/d3d12_radiance_cache.h"
#include "render/d3d12/rays/d3d12_rt_depth_check.h"

#include <algorithm>
#include <array>

namespace qv {

std::string roundingRuleText(int32_t code)
{
    if (code >= 32)
        return "the nearest level as the value is";
    return "the nearest level after truncation to " + std::to_string(code % 16 + 9) + " bits, ties " +
           (code < 16 ? "up" : "down");
}

std::string describeRounding(const RoundingRecord& result)
{
    if (!result.measured)
        return "not measured";
    if (!result.found)
        return "none of the rules the decode can follow (" + result.text + ")";
    return "rounds to " + roundingRuleText(result.family) +
           (result.family >= 32 ? " (to two floats of each edge)" : "") + ", measured";
}

std::string rayDepthReport(RayDepthCheck& state, uint64_t completed, std::string& lastText)
{
    if (state.pending && completed >= state.fence) {
        // A readback that cannot be mapped reads as zero counts over the checked rectangle.
        std::array<uint32_t, 16> counts{};
        if (!readRtDepthCounts(state, completed, counts))
            counts = {};
        state.pending = false;
        lastText = rtDepthCheckText(counts, state.rect, state.target, state.structures);
    }
    const char* head = state.target == RtCheckTarget::Forest  ? "  ray-traced depth of the near forest (phase 6): "
                       : state.target == RtCheckTarget::World ? "  ray-traced depth of the world (phase 6): "
                                                              : "  ray-traced depth of the models (phase 6): ";
    std::string text = head;
    // The command asks before it reports, so the asked line also says why the last check could
    // not run, where it could not.
    if (state.asked)
        return text + "asked: the next frame the models draw checks it - ask again after it" +
               (!state.reason.empty() ? "; the last could not run: " + state.reason
                : lastText.empty()    ? ""
                                      : "; the last: " + lastText) +
               "\n";
    if (state.pending)
        return text + "traced, its frame not done yet - ask again\n";
    if (!state.reason.empty())
        return text + state.reason + "\n";
    if (!lastText.empty())
        return text + lastText + "\n";
    return text + "never asked (renderer info rtdepth asks)\n";
}

std::string radianceCountsText(const std::array<uint32_t, 10>& w, uint64_t entriesInUse, float moverCells)
{
    const double paths = double(std::max(w[0], 1u));
    const auto share = [paths](uint32_t word) { return double(word) * 100.0 / paths; };
    const uint32_t queries = w[2] + w[6];
    return formatCut(1400,
                     "    counted over one frame: %llu of its entries in use (%.1f%%; SHaRC's guide: 10 to 20%% for a "
                     "still view); %u paths past the first surface - %.1f%% ended in the sky, %.1f%% in the cache, "
                     "%.1f%% at their most bounces, %.1f%% by roulette, %.1f%% with no way drawn; %.2f bounces a "
                     "path; the cache asked %u times and answered %u (%.1f%%), not asked at %u hits whose ray was "
                     "too short (%.2f cells; a moving body's first, longer) and at %u reached by narrow lobes alone\n",
                     static_cast<unsigned long long>(entriesInUse),
                     double(entriesInUse) * 100.0 / double(D3D12RadianceCache::kCapacity), w[0], share(w[1]),
                     share(w[2]), share(w[3]), share(w[4]), share(w[5]), double(w[9]) / paths, queries, w[2],
                     double(w[2]) * 100.0 / double(std::max(queries, 1u)), w[7],
                     double(std::max(moverCells, 1.7320508f)), w[8]);
}

std::string radianceCacheReport(const D3D12RadianceCache& cache, const std::string& countsText)
{
    std::string text = "  the radiance cache (docs/PT_MODE.md 32): ";
    if (cache.on())
        text += formatCut(1400,
                          "SHaRC 1.6.5, %u entries, its cells the distance from the eye over %.0f; filled %llu frames "
                          "since it was last emptied, emptied %llu time%s (the last: %s)\n",
                          D3D12RadianceCache::kCapacity, double(cache.cellScale()),
                          static_cast<unsigned long long>(cache.updatesSinceReset()),
                          static_cast<unsigned long long>(cache.resets()), cache.resets() == 1 ? "" : "s",
                          cache.lastReset().c_str());
    else
        text += "none this frame: " + cache.reason() + "\n";
    if (cache.countsAsked())
        return text + "    its counts: asked - the next frame the path draws counts them; ask again after it\n";
    if (cache.countsPending())
        return text + "    its counts: counted, that frame not done yet - ask again\n";
    if (!countsText.empty())
        return text + countsText;
    return text +
           "    its counts: never asked (renderer info cache asks; the path tracer's frames alone are counted)\n";
}

} // namespace qv
