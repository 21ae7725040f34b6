// The CPU timing texts of the renderer reports: the per-frame statistics and the costliest
// frames.
#include "base/format_text.h"
#include "render/present/present_timings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {
namespace {

using ull = unsigned long long;

constexpr const char* kPhaseNames[PresentTimings::kPhases] = {"build",    "textures", "draw",
                                                              "scan-out", "present",  "gpu wait"};

// The sorted column's value at the rounded fraction of its last index.
double percentile(const std::vector<double>& sorted, double fraction)
{
    const size_t last = sorted.size() - 1;
    const auto at = static_cast<size_t>(std::floor(double(last) * fraction + 0.5));
    return sorted[std::min(at, last)];
}

void appendColumn(std::string& text, const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0.0;
    for (double v : values)
        sum += v;
    text += strprintf(" %s %.3f (p50 %.3f, p95 %.3f, worst %.3f),", name, sum / double(values.size()),
                      percentile(values, 0.5), percentile(values, 0.95), values.back());
}

} // namespace

void PresentTimings::appendTimingColumn(std::string& text, uint32_t phase, const char* name) const
{
    std::vector<double> values;
    values.reserve(frames.size());
    for (const FrameTimes& f : frames)
        values.push_back(f.phases[phase]);
    appendColumn(text, name, std::move(values));
}

void PresentTimings::appendTimingColumn(std::string& text) const
{
    std::vector<double> values;
    values.reserve(frames.size());
    for (const FrameTimes& f : frames)
        values.push_back(f.all);
    appendColumn(text, "all", std::move(values));
}

std::string PresentTimings::report(const std::string& indent) const
{
    if (frames.empty())
        return {};
    std::string text = indent + strprintf("cpu, ms per frame over %zu frames:", frames.size());
    for (uint32_t phase = 0; phase < kPhases; ++phase)
        appendTimingColumn(text, phase, kPhaseNames[phase]);
    appendTimingColumn(text);
    text.back() = '\n';
    return text;
}

std::string PresentTimings::worstReport(uint32_t n) const
{
    if (frames.empty())
        return {};
    std::vector<const FrameTimes*> sorted;
    sorted.reserve(frames.size());
    for (const FrameTimes& f : frames)
        sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FrameTimes* a, const FrameTimes* b) { return a->all > b->all; });
    const size_t listed = std::min<size_t>(n, sorted.size());
    std::string text = strprintf("the %u costliest of %zu frames, ms:\n", unsigned(listed), sorted.size());
    for (size_t i = 0; i < listed; ++i) {
        const FrameTimes& f = *sorted[i];
        text += strprintf("  present %llu (game frame %llu): %.3f -", ull(f.present), ull(f.gameFrame), f.all);
        for (uint32_t phase = 0; phase < kPhases; ++phase)
            text += strprintf(" %s %.3f%s", kPhaseNames[phase], f.phases[phase], phase + 1 < kPhases ? "," : "\n");
    }
    return text;
}

} // namespace qv
