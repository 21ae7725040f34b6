// The limits of the world's pictures over one second, the one that binds and its words.

#include "app/pacing/world_limits.h"

#include "app/pacing/pacing_report.h"
#include "base/format_text.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

constexpr const char* limitNames[7] = {"the frame rate limit",
                                       "the cap under the top refresh",
                                       "the display's refresh",
                                       "the thread and the GPU one after the other",
                                       "the GPU",
                                       "one picture a tick",
                                       "the pictures' thread"};

constexpr const char* traceWords[7] = {"limit", "top", "refresh", "serial", "gpu", "tick", "thread"};

// Tried in this order; of two equal rates the one tried first binds.
constexpr WorldLimit tryOrder[7] = {WorldLimit::FrameRate, WorldLimit::TopRefresh, WorldLimit::Refresh,
                                    WorldLimit::Tick,      WorldLimit::Serial,     WorldLimit::Gpu,
                                    WorldLimit::Thread};

std::string boundWords(const PacingSummary& s, const WorldLimits& limits)
{
    constexpr size_t limit = 319;
    switch (limits.bound) {
    case WorldLimit::FrameRate:
        if (s.mode == PresentTiming::byDisplay && s.limitByHold)
            return formatCut(limit + 1, "the frame rate limit, kept by the display holding each picture %d refresh%s",
                             s.hold, s.hold == 1 ? "" : "es");
        return formatCut(limit + 1, "the frame rate limit of %.0f, kept by the host's clock", s.maxFps);
    case WorldLimit::TopRefresh:
        return formatCut(limit + 1,
                         "the cap under the display's top refresh of %.0f Hz, the display taken to follow the presents",
                         s.refreshHz);
    case WorldLimit::Refresh:
        return formatCut(limit + 1, "the display's refresh of %.0f Hz, a picture a refresh at the most", s.refreshHz);
    case WorldLimit::Serial:
        return formatCut(limit + 1,
                         "the thread and the GPU one after the other (%.2f + %.2f ms a picture, each begun once the "
                         "GPU has drawn the one before; side by side they would allow %.0f a second)",
                         s.costMs, s.lagMs, limits.sideBySide);
    case WorldLimit::Gpu: return formatCut(limit + 1, "the GPU (%.2f ms a picture)", s.lagMs);
    case WorldLimit::Tick:
        return "one picture a tick, presented by the main thread: no thread of their own makes the world's pictures "
               "(`renderer.thread = off`, its loop ended, or this vblank was not its to take)";
    case WorldLimit::Thread: return formatCut(limit + 1, "the pictures' thread (%.2f ms a picture)", s.costMs);
    case WorldLimit::None: break;
    }
    return "nothing yet: no setting limits them and what a picture costs is not measured yet";
}

} // namespace

const char* limitTraceWord(WorldLimit limit)
{
    return limit == WorldLimit::None ? "none" : traceWords[size_t(limit) - 1];
}

WorldLimits worldLimits(const PacingSummary& s)
{
    WorldLimits limits;
    auto& r = limits.rates;
    if (s.maxFps > 0)
        r[0] = s.mode == PresentTiming::byDisplay && s.limitByHold && s.refreshHz > 0 && s.hold > 0
                   ? s.refreshHz / s.hold
                   : s.maxFps;
    if ((s.mode == PresentTiming::vsyncWithVrr || s.refreshFollows) && s.refreshHz > 0)
        r[1] = s.refreshHz - s.refreshHz * s.refreshHz / 3600;
    if (s.mode == PresentTiming::byDisplay && s.refreshHz > 0)
        r[2] = s.refreshHz;
    if (s.costMs > 0 && s.lagMs > 0 && !s.timed)
        r[3] = 1000 / (s.costMs + s.lagMs);
    if (s.lagMs > 0)
        r[4] = 1000 / s.lagMs;
    if (s.mainThreadPresents)
        r[5] = double(s.stepsPerSecond);
    if (s.costMs > 0)
        r[6] = 1000 / s.costMs;
    if (s.costMs > 0 && s.lagMs > 0)
        limits.sideBySide = 1000 / std::max(s.costMs, s.lagMs);
    for (WorldLimit code : tryOrder) {
        const double rate = limits.rate(code);
        if (rate > 0 && (limits.bound == WorldLimit::None || rate < limits.boundRate)) {
            limits.bound = code;
            limits.boundRate = rate;
        }
    }
    return limits;
}

std::string limitsText(const PacingSummary& s, const WorldLimits& limits)
{
    std::string text = boundWords(s, limits);
    if (limits.bound != WorldLimit::None)
        text += formatCut(33, ": %.0f a second", limits.boundRate);

    std::string notes;
    std::string others;
    for (size_t i = 0; i < limits.rates.size(); ++i) {
        if (WorldLimit(i + 1) == limits.bound || !(limits.rates[i] > 0))
            continue;
        if (!others.empty())
            others += ", ";
        others += limitNames[i] + formatCut(33, " %.0f", limits.rates[i]);
    }
    if (!others.empty())
        appendPart(notes, "the others would allow: " + others);
    if (!(s.costMs > 0))
        appendPart(notes, "a picture's thread time not measured yet");
    if (!(s.lagMs > 0))
        appendPart(notes, "its GPU time not measured (the backend times none, or the world's first pictures)");
    if (!(s.maxFps > 0))
        appendPart(notes, "no frame rate limit");
    if (s.mode != PresentTiming::neither)
        appendPart(notes, s.mode == PresentTiming::vsyncWithVrr || s.refreshFollows
                              ? "VSync on, the display taken to follow the presents"
                              : "VSync on, the display keeping its own refresh");
    else
        appendPart(notes, s.vsync ? "VSync on, but this backend's presents hold no refresh, so each goes out at once"
                                  : "VSync off, so the display shows any number");
    notes[0] = char(std::toupper(static_cast<unsigned char>(notes[0])));
    return text + ". " + notes;
}

} // namespace qv
