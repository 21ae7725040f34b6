#include "world/atmosphere/blend_below_black.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

void appendReading(std::string& out, const BlendBelowBlack::Reading& reading)
{
    char text[48];
    std::snprintf(text, sizeof text, " %u:%.1f%%", reading.frame, double(reading.share) * 100.0);
    out += text;
}

} // namespace

std::string describeBlendBelowBlack(const BlendBelowBlack& stats)
{
    if (!stats.any)
        return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "      below zero (a subtractive blend past black): %.3f%% of the frame (the most in any reading "
                  "%.3f%%, frame %u); over 1%% in %u readings",
                  double(stats.lastShare) * 100.0, double(stats.largestShare) * 100.0, stats.largestFrame,
                  unsigned(stats.first.size()) + stats.ringCount);
    std::string out = text;
    for (const BlendBelowBlack::Reading& reading : stats.first)
        appendReading(out, reading);
    if (stats.ringCount > 0) {
        out += " ... latest";
        const uint32_t shown = std::min<uint32_t>(stats.ringCount, BlendBelowBlack::ringSize);
        for (uint32_t i = stats.ringCount - shown; i < stats.ringCount; ++i)
            appendReading(out, stats.ring[i % BlendBelowBlack::ringSize]);
    }
    return out + "\n";
}

} // namespace qv
