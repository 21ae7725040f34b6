#include "app/display_pacer.h"

#include "app/frame_clock_source.h"
#include "app/pace_record.h"
#include "app/presentation.h"
#include "render/renderer.h"

namespace qv {

namespace {

const char* vrrWord(int32_t setting)
{
    return setting == 1 ? "on" : setting == 2 ? "off" : "auto";
}

const char* driverWord(VrrState state)
{
    switch (state) {
    case VrrState::Active: return "active";
    case VrrState::NotFollowing: return "on for the display, not following this window";
    case VrrState::Off: return "off";
    case VrrState::OnUnsaid:
        return "switched on for the display (its driver does not say whether it follows this window)";
    default: return "not said";
    }
}

} // namespace

DisplayPacer::DisplayPacer() : DisplayPacer(FrameClock::RealSource::instance()) {}

DisplayPacer::DisplayPacer(FrameClock::Source& source) : clock(source), players(clock) {}

double DisplayPacer::nowMs() const
{
    return double(clock.source->now()) / 1e6;
}

bool DisplayPacer::vrrOn() const
{
    return vrrSetting == 1 ||
           (vrrSetting == 0 && (vrrState == VrrState::Active || (vrrState == VrrState::OnUnsaid && coversDisplay)));
}

IRenderer* DisplayPacer::inForce()
{
    return renderers ? renderers->current() : nullptr;
}

void DisplayPacer::note(const std::string& text)
{
    if (perf)
        perf->writeEvent(frame, nowMs(), text);
}

void DisplayPacer::setRefresh(int32_t vrr, double fpsLimit, VrrState driverState, bool covers)
{
    if (vrr != vrrSetting)
        note(std::string("variable refresh: ") + vrrWord(vrr));
    if (driverState != vrrState) {
        ++vrrChanges;
        note(std::string("the driver says variable refresh is ") + driverWord(driverState) +
             " on the window's display");
    }
    vrrSetting = vrr;
    maxFps = fpsLimit;
    vrrState = driverState;
    coversDisplay = covers;
}

void DisplayPacer::setWorldMode(bool modern)
{
    if (!modeNoted || modern != modernPacing) {
        note(modern ? "the modern pacing: the engine draws the title's world"
                    : "the players' pacing: the engine draws no world, every picture paced as before 2026-10-26");
        modeNoted = true;
        modernPacing = modern;
        clock.exactTicks = modern;
        if (modern)
            ticked = false;
        else
            players.ticked = false;
    }
    const bool precise = modern && clock.preciseWanted;
    if (precise != clock.preciseSleeps) {
        clock.preciseSleeps = precise;
        clock.source->keepTimerResolution(precise);
    }
    IRenderer* renderer = inForce();
    if (!renderer) {
        caps = {};
        return;
    }
    if (renderer != capsRenderer || modern != capsWorld) {
        renderer->setModernWorld(modern);
        capsRenderer = renderer;
        capsWorld = modern;
    }
    caps = renderer->presentCaps();
}

void DisplayPacer::setPictureThread(bool wanted)
{
    const bool own = wanted && caps.lendable;
    const bool refused = wanted && !caps.lendable;
    if (modernPacing && (own != threadOwn || refused != threadRefused || !threadNoted)) {
        threadNoted = true;
        if (own)
            note("the world's pictures made by a thread of their own");
        else if (refused)
            note("no thread of their own for the world's pictures: the backend in force does not say its frames may "
                 "be presented by another thread. One a tick, presented by the main thread as the game's own are");
        else
            note("no thread of their own for the world's pictures: one a tick, presented by the main thread as the "
                 "game's own are");
    }
    threadOwn = own;
    threadRefused = refused;
}

void DisplayPacer::setHidden(const std::string& reason, bool drivenFromOutside)
{
    hiddenReason = reason;
    busy = drivenFromOutside;
    hidden = !reason.empty() && !busy;
    if (!modernPacing || hidden == hiddenNoted)
        return;
    hiddenNoted = hidden;
    if (hidden) {
        ++hiddenSpells;
        note("the window shows nothing (" + reason +
             "): no picture of the world drawn or presented while the run is paced; the game and its sound go on at "
             "60 a second by the clock");
    } else {
        note("the window shows again: the world's pictures drawn from this vblank");
    }
}

void DisplayPacer::beginFrame(uint64_t vblank, bool withVsync, double vblankWorldTime, bool withCommands)
{
    lent = false;
    if (!modernPacing) {
        players.beginFrame(vblank, withVsync, withCommands);
        return;
    }
    frame = vblank;
    vsync = withVsync;
    worldTime = vblankWorldTime;
    hasCommands = withCommands;
    due = true;
    presented = false;
    presentAfterTick = true;
    prerendered = false;
    ++vblanks;
}

double DisplayPacer::waitTick()
{
    if (!modernPacing)
        return players.waitTick();
    if (!paced) {
        paced = true;
        note("paced");
    }
    const double waited = clock.waitTick(*this);
    lastTickMs = double(clock.nextTick) / 1e6;
    nextFrame = double(frame + 1);
    ticked = true;
    if (dueToPresent())
        presentDue(2.0);
    return waited;
}

void DisplayPacer::unpaced()
{
    if (!modernPacing) {
        players.unpaced();
        return;
    }
    if (paced) {
        paced = false;
        note("uncapped or paused");
    }
    if (due && !lent) {
        if (IRenderer* renderer = inForce()) {
            PresentLine line;
            line.kind = PresentKind::unpaced;
            line.frame = frame;
            line.worldTime = worldTime;
            line.ms = nowMs();
            log.writePresent(*renderer, PresentAsk{0, true}, line);
            ++unpacedPresents;
        }
    }
    due = false;
    clock.nextTick = clock.source->now();
    ticked = false;
    lastTickMs = nowMs();
    nextFrame = double(frame + 1);
}

bool DisplayPacer::lendable(bool pacedVblank) const
{
    return pacedVblank && threadOwn && modernPacing && attached && !hidden && ticked;
}

bool DisplayPacer::dueToPresent() const
{
    if (!modernPacing)
        return players.renderers && players.due;
    return renderers && due && !lent;
}

bool DisplayPacer::presentDue(double ms)
{
    if (!modernPacing || !dueToPresent())
        return false;
    IRenderer* renderer = inForce();
    if (!renderer || !renderer->waitForRoom(ms))
        return false;
    const int64_t t = clock.source->now();
    log.writeSync(renderer->presentStats());
    PresentLine line;
    line.kind = worldTime >= 0 ? PresentKind::world : PresentKind::game;
    line.frame = frame;
    line.worldTime = worldTime;
    line.ms = double(t) / 1e6;
    line.interval = vsync ? 1 : 0;
    line.world = worldTime >= 0;
    line.free = !vsync;
    const PresentStats stats = log.writePresent(*renderer, PresentAsk{line.interval, true}, line);
    clock.refreshHz = stats.refreshHz;
    if (!presented) {
        presented = true;
        firstPresentTime = t;
    }
    if (line.world && worldTime > worldTimeShown)
        worldTimeShown = worldTime;
    due = false;
    ++presents;
    return true;
}

void DisplayPacer::presentBetweenFrames()
{
    if (!dueToPresent())
        return;
    const int64_t now = clock.source->now();
    if (now < nextPresentNs)
        return;
    nextPresentNs = now + 250'000;
    presentDue(0.0);
}

} // namespace qv
