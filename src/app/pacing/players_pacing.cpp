#include "app/pacing/players_pacing.h"

#include "app/display/renderer_in_force.h"
#include "app/pacing/frame_clock.h"
#include "app/pacing/pace_record.h"
#include "render/renderer.h"

#include <algorithm>

namespace qv {

PlayersPacing::PlayersPacing(FrameClock& frameClock) : clock(&frameClock) {}

void PlayersPacing::attach(RendererInForce& set, PaceRecord* record, std::function<void(std::string&)> posingReport)
{
    renderers = &set;
    perf = record;
    log.attach(record, std::move(posingReport));
}

void PlayersPacing::followClockSource()
{
    log.useClock(&clock->source());
}

void PlayersPacing::presentAgain(bool withVsync)
{
    vsync = withVsync;
    hold = holdRefreshes();
    due = true;
    presented = true;
    heldPicture = true;
}

void PlayersPacing::forgetTick()
{
    ticked = false;
}

bool PlayersPacing::pictureDue() const
{
    return renderers && due;
}

IRenderer* PlayersPacing::inForce()
{
    return renderers ? renderers->current() : nullptr;
}

double PlayersPacing::nowMs() const
{
    return double(clock->source().now()) / 1e6;
}

void PlayersPacing::note(const std::string& text)
{
    if (perf)
        perf->writeEvent(frame, nowMs(), text);
}

int32_t PlayersPacing::holdRefreshes()
{
    if (!vsync || !renderers)
        return 0;
    IRenderer* renderer = inForce();
    if (!renderer)
        return 0;
    const PresentStats stats = renderer->presentStats();
    if (!stats.lostReason.empty())
        return 0;
    const PresentCaps caps = renderer->presentCaps();
    const int32_t hz = stats.refreshHz;
    if (hz < 59)
        return 0;
    const int32_t n = (hz + 30) / 60;
    if (n >= 1 && n <= caps.maxSyncInterval && n * 60 - 1 <= hz && hz <= n * 60 + 1)
        return n;
    return 0;
}

void PlayersPacing::beginFrame(uint64_t vblank, bool withVsync, bool withCommands)
{
    const double now = nowMs();
    if (renderers && due && !presented) {
        ++replaced;
        note("a picture replaced by the next before it was presented");
    }
    lateMs = ticked ? std::max(0.0, now - lastTickMs) : -1.0;
    beginMs = now;
    hasCommands = withCommands;
    frame = vblank;
    vsync = withVsync;
    heldPicture = false;
    hold = holdRefreshes();
    due = true;
    presented = false;
    ++vblanks;
}

void PlayersPacing::writePace(double waited, bool late, double driftMs, double stepMs)
{
    if (perf)
        perf->writePace(frame, beginMs, lateMs, waited, late, hasCommands, driftMs, stepMs);
}

double PlayersPacing::waitTick()
{
    if (!paced) {
        paced = true;
        note("paced");
    }
    const int32_t h = due ? hold : holdRefreshes();
    double waited = 0.0;
    if (h < 1) {
        waited = clock->tick();
    } else {
        // The display paces the game: each present waits for its refreshes.
        clock->beginTicksAt(clock->source().now());
    }
    lateTick = h == 0 && waited <= 0;
    if (lateTick)
        ++lateTicks;
    if (clock->state().restarts != restartsSeen) {
        restartsSeen = clock->state().restarts;
        note("the game's clock fell behind by more than a tick and began again");
    }
    writePace(waited, lateTick, clock->state().driftMs, clock->state().stepMs);
    if (perf)
        perf->setNote("refresh", refreshNote(clock->state().timing));
    if (renderers && due) {
        const int64_t t = clock->source().now();
        if (IRenderer* renderer = inForce())
            log.writeSync(renderer->presentStats());
        present(heldPicture ? PresentKind::held : PresentKind::game, PresentAsk{hold, false}, t);
    }
    lastTickMs = nowMs();
    ticked = true;
    return waited;
}

void PlayersPacing::unpaced()
{
    if (paced) {
        paced = false;
        note("uncapped or paused");
    }
    if (renderers && due) {
        const int32_t h = heldPicture ? hold : 0;
        present(PresentKind::unpaced, PresentAsk{h, h == 0}, clock->source().now());
        ++unpacedPresents;
    }
    writePace(-1.0, false, -1.0, 0.0);
    due = false;
    clock->beginTicksAt(clock->source().now());
    ticked = false;
}

void PlayersPacing::present(PresentKind kind, const PresentAsk& ask, int64_t t)
{
    IRenderer* renderer = inForce();
    if (!renderer)
        return;
    PresentLine line;
    line.kind = kind;
    line.frame = frame;
    line.ms = double(t) / 1e6;
    line.interval = ask.interval;
    const PresentStats stats = log.writePresent(*renderer, ask, line);
    clock->setRefreshHz(stats.refreshHz);
    if (!presented) {
        presented = true;
        firstPresentTime = t;
    }
    due = false;
    ++presents;
    if (!stats.lostReason.empty()) {
        if (lostReason.empty()) {
            lostReason = stats.lostReason;
            note("the device is lost (" + lostReason +
                 "): nothing shown from now on, each tick waited for on the host's clock so the game does not run "
                 "as fast as presents that show nothing return");
        }
    } else if (!lostReason.empty()) {
        lostReason.clear();
        note("another backend in force, its device not lost: paced as `display.vsync` says again");
    }
}

} // namespace qv
