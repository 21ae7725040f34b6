// The pacer's words for how the world's pictures are paced, and the limits those words
// rest on: the world's picture-rate limit, the hold in refreshes and the host clock's cap.

#include "app/pacing/display_pacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// The cap kept under a display's top refresh when it follows the presents: 144 Hz gives
// 138.24, so a picture never waits for a refresh the display cannot give.
double underTopRefresh(double hz)
{
    return hz - hz * hz / 3600;
}

// The description is at most 320 bytes, ending included.
constexpr size_t describeBytes = 320;

} // namespace

int32_t holdFor(double fps, double refreshMs, int32_t maxInterval)
{
    if (!(fps > 0) || !(refreshMs > 0) || maxInterval <= 0)
        return 0;
    const double x = 1000.0 / fps / refreshMs;
    const long n = std::lround(x);
    if (n > 0 && n <= maxInterval && std::fabs(x - double(n)) <= 0.02 * double(n))
        return int32_t(n);
    return 0;
}

int32_t PacerState::hold() const
{
    if ((vrrSetting == 0 && vrrState == VrrState::OnNotFollowing) || refreshFollows())
        return 1;
    if (maxFps > 0) {
        const int32_t n = holdFor(maxFps, refreshMs, caps.maxSyncInterval);
        return n == 0 ? 1 : n;
    }
    return 1;
}

double PacerState::hostClockCap() const
{
    const bool follows = refreshFollows();
    double base = 0.0;
    if (maxFps > 0 && ((vrrSetting == 0 && vrrState == VrrState::OnNotFollowing) || follows ||
                       holdFor(maxFps, refreshMs, caps.maxSyncInterval) == 0))
        base = maxFps;
    if (!follows)
        return base;
    double top = 0.0;
    if (refreshHz > 0)
        top = refreshHz;
    else if (refreshMs > 0)
        top = 1000.0 / refreshMs;
    else
        return base;
    const double cap = underTopRefresh(top);
    if (!(cap > 0))
        return base;
    return base > 0 ? std::min(base, cap) : cap;
}

double PacerState::worldRateLimit() const
{
    double top = 0.0;
    if (vsync && vrrOn() && refreshHz > 0)
        top = underTopRefresh(refreshHz);
    if (maxFps > 0)
        return top > 0 ? std::min(maxFps, top) : maxFps;
    return top;
}

std::string PacerState::describe() const
{
    char text[describeBytes];
    if (threadRefused)
        return "the world's pictures one a tick, each presented by the main thread as a picture of the game's own "
               "is: the backend in force does not say its frames may be presented by another thread "
               "(PresentCaps::lendable)";
    if (!threadOwn)
        return "the world's pictures one a tick, each presented by the main thread as a picture of the game's own "
               "is: no thread of their own (`renderer.thread = off`, or the thread could not be started)";
    if (worldUnlocked()) {
        const double limit = worldRateLimit();
        if (!(limit > 0))
            return "the world unlocked, no cap (VSync off), each picture at once as it is ready";
        const char* manner = vsync && caps.maxSyncInterval > 0 ? "for a refresh, never torn," : "at once";
        const char* source = !vsync || (maxFps > 0 && maxFps <= limit + 0.5)
                                 ? "the frame rate limit"
                                 : "VSync on a display taken to follow the presents: under its top refresh";
        std::snprintf(text, sizeof text,
                      "the world unlocked, at most %.0f pictures a second (%s), each %s as it is ready", limit, source,
                      manner);
        return text;
    }
    if (!vsync || caps.maxSyncInterval <= 0)
        return "VSync off: each picture on its time, at once";
    if (refreshFollows()) {
        const double cap = hostClockCap();
        std::snprintf(
            text, sizeof text,
            "VSync on a display taken to follow the presents, no driver saying when a picture should begin: "
            "the world's pictures each for a refresh as it comes, at most %.0f a second by the host's clock "
            "(%s), begun %s",
            cap, maxFps > 0 && maxFps <= cap + 0.5 ? "the frame rate limit" : "under its top refresh",
            loop.waitsForShown
                ? "once the one before is on the screen (a picture's cost fits the refresh with room to spare)"
                : "while the GPU draws the one before");
        return text;
    }
    if (vrrOn())
        return "VSync's pictures on their time, each for a refresh as it comes: the display taken to follow the "
               "presents";

    const char* display = vrrSetting == 0 && vrrState == VrrState::OnNotFollowing
                              ? "in its variable mode, not following this window yet"
                              : "keeping its own refresh";
    const int32_t holdEach = hold();
    const char* limit = maxFps > 0 ? "a frame rate limit" : maxFps < 0 ? "the limit unlimited" : "the limit auto";
    char capText[64] = "";
    const double cap = hostClockCap();
    if (cap > 0)
        std::snprintf(capText, sizeof capText, ", at most %.0f a second by the host's clock", cap);
    const char* start;
    if (loop.waitsForShown) {
        if (loop.extraHold > 0)
            start = "once all but one more than its hold asks are on the screen (the display shows this window's "
                    "pictures a refresh after it takes them: begun with none waiting they stood longer than asked)";
        else if (holdEach == 1)
            start = "once the one before is on the screen (a picture's cost fits the refresh with room to spare)";
        else
            start = "once the one before the one before is on the screen, one left waiting (a picture's cost fits the "
                    "hold with room to spare)";
    } else {
        start = loop.gaveUp ? "while the GPU draws the one before (begun on what the display had shown, they stood "
                              "longer than asked with one left waiting too)"
                            : "while the GPU draws the one before";
    }
    std::snprintf(text, sizeof text,
                  "VSync on a display %s: the world's pictures each held %d refresh%s (%s)%s, begun %s", display,
                  holdEach, holdEach == 1 ? "" : "es", limit, capText, start);
    return text;
}

void DisplayPacer::noteDescription(double ms)
{
    if (!engineRate)
        return;
    std::string now = describe();
    if (now == description)
        return;
    noteAt(ms, now);
    description = std::move(now);
}

} // namespace qv
