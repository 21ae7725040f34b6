// The modern pacing's vblank: its schedule of presents, the wait for the tick with the
// frame-rate limit, and the presents themselves. The players' pacing takes the vblank over
// when the engine draws no world.

#include "app/pacing/display_pacer.h"
#include "base/time_units.h"

#include "app/pacing/pace_record.h"
#include "app/pacing/paced_world.h"
#include "render/renderer.h"

#include <algorithm>

namespace qv {

namespace {

// Half a tick: a capped world picture whose slot lies further ahead waits for a later tick.
constexpr double capReachMs = 8.333333333333334;

} // namespace

std::vector<int32_t> DisplayPacer::buildSchedule(bool withVsync) const
{
    if (!withVsync || caps.maxSyncInterval <= 0)
        return {0};
    if (vrrOn())
        return {1};
    const int32_t perTick = clock_.state().timing.refreshesPerFrame;
    if (perTick <= 0)
        return {1};
    int32_t holdEach = 1;
    for (int32_t h = std::min(perTick, caps.maxSyncInterval); h > 1; --h) {
        if (perTick % h == 0) {
            holdEach = h;
            break;
        }
    }
    return std::vector<int32_t>(size_t(perTick / holdEach), holdEach);
}

void DisplayPacer::writePace(double waited, bool late, double driftMs, double stepMs)
{
    if (perf)
        perf->writePace(frame, beginMs, lateMs, waited, late, hasCommands, driftMs, stepMs);
}

void DisplayPacer::beginFrame(uint64_t vblank, bool withVsync, double vblankWorldTime, bool withCommands)
{
    lent = false;
    if (!modernPacing) {
        players_.beginFrame(vblank, withVsync, withCommands);
        return;
    }
    const double now = nowMs();
    if (dueToPresent() && !presented) {
        ++replaced;
        note("a picture replaced by the next before the display had room");
    }
    capSkip = false;
    if (ticked) {
        lateMs = std::max(0.0, now - tickMs - extraMs);
        late.add(lateMs);
        lateTotal += lateMs;
        ++lateCount;
    } else {
        lateMs = -1.0;
    }
    extraMs = 0.0;
    beginMs = now;
    hasCommands = withCommands;
    frame = vblank;
    vsync = withVsync;

    const bool engine = vblankWorldTime >= 0 && attached;
    if (engine != engineRateWas)
        note(engine ? "the engine's world drawn at the display's rate" : "pictures of the game's, one a tick");
    if (engine && !engineRateWas) {
        loop.waitsForShown = false;
        loop.cheapRun = loop.extraHold = loop.slowRun = 0;
        loop.gaveUp = false;
        loop.overSinceMs = 0.0;
        loop.warmup = 6;
    }
    engineRateWas = engineRate = engine;
    loop.posedTime = vblankWorldTime;

    untimed = !vsync || caps.maxSyncInterval <= 0 || (vrrOn() && caps.lowLatency);
    unsynced = presentsUnsynced(vsync);
    schedule = buildSchedule(vsync);
    cursor = 0;
    presented = false;
    presentAfterTick = unsynced;
    prerendered = false;
    tickedThisVblank = false;
    held = false;
    firstOfVblank = true;
    ++vblanks;
    if (engine)
        ++engineRateVblanks;
    if (clock_.state().timing.valid)
        refreshMs = clock_.state().timing.periodMs;
    noteDescription(now);
    updateLowLatency(now);
}

double DisplayPacer::waitTick()
{
    if (!modernPacing)
        return players_.waitTick();
    if (!paced) {
        paced = true;
        note("paced");
        updateLowLatency(nowMs());
    }
    if (engineRate && !lent && maxFps > 0 && maxFps < 59.5 && dueToPresent()) {
        const double now = nowMs();
        if (loop.nextCappedMs > now + capReachMs)
            capSkip = true;
        else
            loop.nextCappedMs = nextSlot(loop.nextCappedMs, 1000.0 / maxFps, now);
    }
    const double waited = clock_.waitTick(*this);
    tickedThisVblank = true;

    lateTick = waited <= 0 || msOf(clock_.source().now() - clock_.state().nextTick) > 0.5;
    if (lateTick)
        ++lateTicks;
    if (waited <= 0)
        ++noWaitTicks;
    if (clock_.state().restarts != restartsSeen) {
        restartsSeen = clock_.state().restarts;
        note("the game's clock fell behind by more than a tick and began again");
    }
    writePace(waited, lateTick, clock_.state().driftMs, clock_.state().stepMs);
    if (perf)
        perf->setNote("refresh", refreshNote(clock_.state().timing));

    tickMs = nowMs();
    extraMs = 0.0;
    lastTickMs = msOf(clock_.state().nextTick);
    nextFrame = double(frame + 1);
    ticked = true;
    if (dueToPresent() && (presentAfterTick || (engineRate && !presented)))
        presentDue(2.0);
    noteSecond(nowMs());
    return waited;
}

void DisplayPacer::unpaced()
{
    if (!modernPacing) {
        players_.unpaced();
        return;
    }
    if (paced) {
        paced = false;
        note("uncapped or paused");
        if (!lent)
            updateLowLatency(nowMs());
    }
    if (dueToPresent() && !lent) {
        present(PresentKind::unpaced, PresentAsk{0, true}, engineRate ? loop.posedTime : -1.0, clock_.source().now(),
                false);
        ++unpacedPresents;
    }
    writePace(-1.0, false, -1.0, 0.0);
    engineRate = false;
    schedule.clear();
    tickedThisVblank = false;
    clock_.beginTicksAt(clock_.source().now());
    ticked = false;
    lastTickMs = nowMs();
    nextFrame = double(frame + 1);
    noteSecond(nowMs());
}

void DisplayPacer::presentAgain(bool withVsync)
{
    lent = false;
    if (!modernPacing) {
        players_.presentAgain(withVsync);
        return;
    }
    engineRate = false;
    vsync = withVsync;
    unsynced = presentsUnsynced(withVsync);
    schedule = buildSchedule(withVsync);
    cursor = 0;
    presented = true;
    held = true;
}

double DisplayPacer::predictWorldTime(bool withVsync)
{
    double t = nowMs();
    if (withVsync && !untimed && clock_.state().timing.valid && !refreshFollows())
        t = snapToVblank(t, true, engineRate, loop.nextCappedMs, clock_.state().timing);
    double at = (t - lastTickMs) / FrameClock::frameMs + (nextFrame - 1.0);
    at = std::min(at, world ? world->timeline() : 0.0);
    return std::max(at, loop.shownTime);
}

bool DisplayPacer::dueToPresent()
{
    if (!modernPacing)
        return players_.pictureDue();
    if (!renderers || lostBackendInForce())
        return false;
    if (engineRate && ((paced && hidden) || lent || capSkip))
        return false;
    return cursor < schedule.size();
}

bool DisplayPacer::presentDue(double ms)
{
    if (!modernPacing || !dueToPresent())
        return false;
    IRenderer* renderer = inForce();
    if (!renderer || !renderer->waitForRoom(ms))
        return false;
    const int64_t t = clock_.source().now();
    log_.writeSync(renderer->presentStats());
    const PresentAsk ask{schedule[cursor], true};
    const bool world = engineRate && !presented && !held;
    const PresentKind kind = world       ? PresentKind::world
                             : held      ? PresentKind::held
                             : presented ? PresentKind::again
                                         : PresentKind::game;
    const bool again = presented;
    present(kind, ask, world ? loop.posedTime : -1.0, t, world);
    if (again)
        ++presentsAgain;
    if (world) {
        ++worldPresents;
        loop.shownTime = std::max(loop.shownTime, loop.posedTime);
    }
    ++cursor;
    return true;
}

void DisplayPacer::present(PresentKind kind, const PresentAsk& ask, double pictureWorldTime, int64_t t, bool world)
{
    IRenderer* renderer = inForce();
    if (!renderer)
        return;
    const bool free = unsynced && kind != PresentKind::unpaced;
    firstOfVblank = false;
    PresentLine line;
    line.kind = kind;
    line.frame = frame;
    line.worldTime = pictureWorldTime;
    line.ms = msOf(t);
    line.interval = unsynced ? 0 : ask.interval;
    line.world = world;
    line.free = free;
    const PresentStats stats = log_.writePresent(*renderer, ask, line);
    checkDevice(renderer, stats, msOf(t));
    clock_.setRefreshHz(stats.refreshHz);
    if (stats.refreshHz > 0)
        refreshHz = stats.refreshHz;
    if (!presented) {
        presented = true;
        firstPresentTime = t;
    }
    ++presents;
    if (free)
        ++unsyncedPresents;
    if (prerendered) {
        prerendered = false;
        ++predrawnPresents;
    }
}

bool DisplayPacer::presentInWait(double ms)
{
    if (!presentAfterTick)
        return presentDue(ms);
    IRenderer* renderer = inForce();
    if (!prerendered && renderer && renderer->waitForRoom(ms))
        prerendered = renderer->prerender(PresentAsk{-1, false});
    return false;
}

void DisplayPacer::presentBetweenFrames()
{
    if (!dueToPresent())
        return;
    const int64_t now = clock_.source().now();
    if (now < nextPresentNs)
        return;
    nextPresentNs = now + 250'000;
    presentDue(0.0);
}

} // namespace qv
