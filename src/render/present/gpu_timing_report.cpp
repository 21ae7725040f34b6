// The GPU timing text of the renderer reports.
#include "base/format_text.h"
#include "render/present/gpu_timing.h"

namespace qv {

void GpuTiming::settle()
{
    if (clock_ && clock_->working())
        readBack(true);
}

std::string GpuTiming::report(const std::string& indent) const
{
    using ull = unsigned long long;
    if (!clock_ || !clock_->working())
        return {};
    // Frames came back, but the clock could not vouch for a single one of their times.
    if (framesCounted_ == 0 && framesLost_ != 0)
        return indent + strprintf("gpu: the spans were not measured: the clock gave no times it could vouch for in "
                                  "%llu frames read back (a disjoint clock, or no frequency)\n",
                                  ull(framesLost_));
    if (framesCounted_ == 0)
        return {};
    std::string spans;
    for (uint32_t i = 0; i < kSpans; ++i) {
        // The mean is over every counted frame, as the top-level total is; n is the frames the
        // span was measured in, and a span no frame measured says so rather than 0.
        const char* comma = i == 0 ? "" : ", ";
        if (spanFrames_[i] == 0) {
            spans += strprintf("%s%s not measured", comma, spanLabel(Span(i)));
            continue;
        }
        spans += strprintf("%s%s %.3f (worst %.3f, n %llu)", comma, spanLabel(Span(i)),
                           spanMs_[i] / double(framesCounted_), spanWorstMs_[i], ull(spanFrames_[i]));
    }
    std::string text = indent +
                       strprintf("gpu, ms per frame over %llu frames%s: ", ull(framesCounted_),
                                 framesLost_ != 0 ? " (some dropped)" : "") +
                       spans +
                       strprintf("; %.3f top-level total (nested spans excluded)\n",
                                 topLevelMs_ / double(framesCounted_));
    if (probeFrames_ == 0)
        return text;
    text += indent +
            strprintf("probes, ms per frame over %llu frames%s:\n", ull(probeFrames_),
                      overFrames_ != 0 ? " (some frames had more than kProbes; their last ones are not here)" : "");
    for (const ProbeTotal& probe : probeTotals_)
        text += indent + strprintf("  probe #%u %s: %.4f ms (n %llu)\n", probe.order, probe.label.c_str(),
                                   probe.ms / double(probeFrames_), ull(probe.frames));
    return text;
}

} // namespace qv
