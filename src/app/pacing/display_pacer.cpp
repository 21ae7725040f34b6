// The pacer's state between vblanks: what the vblank's pacing tells it of the settings, the
// driver and the window, the renderer's low-latency mode and its lost device.

#include "app/pacing/display_pacer.h"

#include "app/display/renderer_in_force.h"
#include "app/pacing/frame_clock_source.h"
#include "app/pacing/pace_record.h"
#include "app/pacing/paced_world.h"
#include "base/time_units.h"
#include "render/renderer.h"

namespace qv {

namespace {

const char* vrrWord(int32_t setting)
{
    return setting == 1 ? "on" : setting == 2 ? "off" : "auto";
}

uint64_t growth(uint64_t now, uint64_t then)
{
    return now > then ? now - then : 0;
}

} // namespace

const char* vrrStateWord(VrrState state)
{
    switch (state) {
    case VrrState::Active: return "active";
    case VrrState::OnNotFollowing: return "on for the display, not following this window";
    case VrrState::Off: return "off";
    case VrrState::OnUnsaid:
        return "switched on for the display (its driver does not say whether it follows this window)";
    default: return "not said";
    }
}

DisplayPacer::DisplayPacer(FrameClock::Source& source) : clock_(source), players_(clock_)
{
    log_.useClock(&source);
    players_.followClockSource();
}

void DisplayPacer::attach(RendererInForce& set, PaceRecord* record, PacedWorld* pacedWorld,
                          std::function<std::string()> driverWord, std::function<void(std::string&)> posing)
{
    renderers = &set;
    perf = record;
    world = pacedWorld;
    attached = true;
    driverWordText = std::move(driverWord);
    log_.attach(record, posing);
    players_.attach(set, record, std::move(posing));
}

void DisplayPacer::useClockSource(FrameClock::Source& source)
{
    clock_.useSource(source);
    log_.useClock(&source);
    players_.followClockSource();
}

void DisplayPacer::setMayWaitForShown(bool may)
{
    loop.mayWaitForShown = may;
}

void DisplayPacer::pauseForDrag()
{
    if (!modernPacing)
        return;
    ++dragPauses;
    const int64_t now = clock_.source().now();
    noteAt(msOf(now), "a pause: the window dragged or sized, its loop holding the game; the clock begun again from "
                      "now, the game not behind it");
    clock_.beginTicksAt(now);
    ticked = false;
    lastTickMs = msOf(now);
}

void DisplayPacer::markLent()
{
    lent = true;
}

void DisplayPacer::addRecallWait(double ms)
{
    extraMs += ms;
}

void DisplayPacer::lockToRefresh(bool on)
{
    clock_.setLockOn(on);
}

void DisplayPacer::wantPreciseSleeps(bool wanted)
{
    clock_.setPreciseWanted(wanted);
}

void DisplayPacer::endPreciseSleeps()
{
    clock_.usePreciseSleeps(false);
}

double DisplayPacer::nowMs() const
{
    return double(clock_.source().now()) / 1e6;
}

bool PacerState::vrrOn() const
{
    return vrrSetting == 1 ||
           (vrrSetting == 0 && (vrrState == VrrState::Active || (vrrState == VrrState::OnUnsaid && coversDisplay)));
}

bool PacerState::refreshFollows() const
{
    return engineRate && modernPacing && vsync && caps.maxSyncInterval > 0 && vrrOn() && !caps.lowLatency;
}

bool PacerState::worldUnlocked() const
{
    return engineRate && modernPacing && (!vsync || (vrrOn() && caps.lowLatency));
}

bool PacerState::presentsUnsynced(bool withVsync) const
{
    return !(withVsync && caps.maxSyncInterval > 0 && !vrrOn());
}

IRenderer* DisplayPacer::inForce()
{
    return renderers ? renderers->current() : nullptr;
}

bool DisplayPacer::lostBackendInForce()
{
    return lostRenderer && lostRenderer == inForce();
}

void DisplayPacer::note(const std::string& text)
{
    noteAt(nowMs(), text);
}

void DisplayPacer::noteAt(double ms, const std::string& text)
{
    if (perf)
        perf->writeEvent(frame, ms, text);
}

void DisplayPacer::setRefresh(int32_t vrr, double fpsLimit, VrrState driverState, bool covers)
{
    if (vrr != vrrSetting)
        note(std::string("variable refresh: ") + vrrWord(vrr));
    if (driverState != vrrState) {
        ++vrrChanges;
        note(std::string("the driver says variable refresh is ") + vrrStateWord(driverState) +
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
        clock_.setExactTicks(modern);
        if (modern) {
            ticked = false;
            snapshotDue = true;
        } else {
            players_.forgetTick();
        }
    }
    clock_.usePreciseSleeps(modern && clock_.state().preciseWanted);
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
    if (!modern) {
        updateLowLatency(nowMs());
        return;
    }
    if (lostRenderer && lostRenderer != renderer) {
        note("another backend in force, its device not lost: pictures drawn and presented again");
        lostRenderer = nullptr;
        lostReason.clear();
    }
    checkDevice(renderer, renderer->presentStats(), nowMs());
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

bool DisplayPacer::lendable(bool pacedVblank)
{
    return pacedVblank && threadOwn && modernPacing && attached && !hidden && !lostBackendInForce() && ticked;
}

void DisplayPacer::updateLowLatency(double ms)
{
    IRenderer* renderer = inForce();
    if (renderer != lowLatencyRenderer) {
        if (lowLatencyRenderer && lowLatencyOn)
            lowLatencyRenderer->setLowLatency(false);
        lowLatencyRenderer = nullptr;
        lowLatencyOn = false;
    }
    const bool on = renderer && modernPacing && paced && ticked && threadOwn && worldUnlocked() && caps.lowLatency;
    if (on == lowLatencyOn)
        return;
    renderer->setLowLatency(on);
    lowLatencyRenderer = renderer;
    lowLatencyOn = on;
    noteAt(ms, on ? "the world's pictures begun when the driver says (NVIDIA Reflex): each recorded while the GPU "
                    "draws the one before"
                  : "the world's pictures begun on the chain's room");
}

void DisplayPacer::checkDevice(IRenderer* renderer, const PresentStats& stats, double ms)
{
    if (!stats.lostReason.empty() && renderer != lostRenderer) {
        lostRenderer = renderer;
        lostReason = stats.lostReason;
        ++deviceLosses;
        noteAt(ms, "the device is lost (" + lostReason +
                       "): no picture drawn or presented from now on; the game and its sound go on at 60 a second by "
                       "the clock");
    }
    if (renderer != statsRenderer) {
        statsRenderer = renderer;
        statsStalls = stats.longWaitRuns;
        statsRunOuts = stats.waitsRanOut;
        return;
    }
    if (stats.longWaitRuns != statsStalls) {
        stalls += growth(stats.longWaitRuns, statsStalls);
        statsStalls = stats.longWaitRuns;
        noteAt(ms, "three seconds of waits for the display's room or the GPU's frames ran out one after another; the "
                   "device, asked, is not lost");
    }
    runOutWaits += growth(stats.waitsRanOut, statsRunOuts);
    statsRunOuts = stats.waitsRanOut;
}

} // namespace qv
