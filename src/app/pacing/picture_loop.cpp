#include "app/pacing/picture_loop.h"
#include "base/time_units.h"

#include "app/pacing/picture_env.h"
#include "app/pacing/present_log.h"
#include "app/settings/pictures_words.h"
#include "render/renderer.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

constexpr double freshBy = 1e-6;      // a world time this far past the last pose is new
constexpr double nudge = 0.03125;     // a pose drawn after the game moved on, made visibly wrong
constexpr int32_t runToWait = 60;     // cheap presents in a row before the screen is waited for
constexpr int32_t runToChange = 8;    // late presents in a row before the hold changes
constexpr double retryAfter = 5000.0; // ms before waiting for the screen is tried again
constexpr double beginSlackMs = 2.0;  // a lend's first moments, in which any picture may begin

double msAt(int64_t ns)
{
    return double(ns) / nsPerMs;
}

// Leaves the loop's phase at 0 on every way out, an exception's included.
class PhaseReset {
public:
    PhaseReset(PictureLoop& loop, PictureEnv& env) : loop_(loop), env_(env) {}
    ~PhaseReset() { loop_.setPhase(0, env_); }

private:
    PictureLoop& loop_;
    PictureEnv& env_;
};

} // namespace

void PictureLoop::prepare(const Plan& plan, const Job& job)
{
    plan_ = plan;
    job_ = job;
    state_ = plan.state;
    state_.shownTime = std::max(plan.state.posedTime, plan.state.shownTime);
    record_ = Record{};
    posePending_ = true;
    lastFresh_ = false;
}

PictureLoop::Record PictureLoop::takeRecord()
{
    Record out = record_;
    out.state = state_;
    record_ = Record{};
    if (out.ran)
        ++totals_.lends;
    totals_.presented += out.presented;
    totals_.posedAgain += out.posed;
    totals_.idleLooks += out.idleLooks;
    totals_.putOff += out.putOff;
    return out;
}

void PictureLoop::setPhase(int32_t phase, PictureEnv& env)
{
    if (phase == phase_.load())
        return;
    phaseSinceUs_ = env.now() / 1000;
    phase_ = phase;
}

std::string PictureLoop::describeState(int64_t nowNs) const
{
    const double forMs = double(nowNs / 1000 - phaseSinceUs_.load()) / 1000.0;
    return describePhase(phase_.load(), forMs, presentedSinceLend_.load());
}

std::string PictureLoop::totalsLine() const
{
    char line[320];
    std::snprintf(line, sizeof line,
                  "the pictures' loop: %llu lends run, %llu pictures presented in them (%llu posed again), %llu looks "
                  "with nothing new to show, %llu pictures put off to the next lend (they would have run into the "
                  "game's next vblank)\n",
                  static_cast<unsigned long long>(totals_.lends), static_cast<unsigned long long>(totals_.presented),
                  static_cast<unsigned long long>(totals_.posedAgain),
                  static_cast<unsigned long long>(totals_.idleLooks), static_cast<unsigned long long>(totals_.putOff));
    return line;
}

void PictureLoop::judgeStay(State& state, const PresentSync& sync, double refreshMs)
{
    if (sync.asked <= 0 || sync.refreshes <= 0)
        return;
    if (sync.refreshes <= sync.asked) {
        state.slowRun = 0;
        return;
    }
    if (state.extraHold == 0) {
        // Held longer than asked and shown late: the compositor takes the picture a refresh
        // after it is presented, so one more may wait in the queue.
        if (sync.latencyMs > 0 && refreshMs > 0 && sync.latencyMs > 1.15 * refreshMs)
            ++state.slowRun;
        else
            state.slowRun = 0;
        if (state.slowRun >= runToChange) {
            state.slowRun = 0;
            state.extraHold = 1;
        }
        return;
    }
    if (++state.slowRun >= runToChange) {
        state.slowRun = 0;
        state.cheapEnough = false;
        state.waitsForShown = false;
        state.cheapRun = 0;
        state.gaveUp = true;
    }
}

void PictureLoop::run(PictureEnv& env)
{
    if (!job_.renderer || !job_.presentLog || !job_.pose)
        return;
    if (!plan_.poses.empty()) {
        runScheduled(env);
        return;
    }
    record_.ran = true;
    presentedSinceLend_ = 0;
    lendBeganMs_ = msAt(env.now());
    PhaseReset reset(*this, env);
    while (!env.askedBack() && turn(env)) {
    }
}

void PictureLoop::runScheduled(PictureEnv& env)
{
    if (!job_.renderer || !job_.presentLog || !job_.pose)
        return;
    PhaseReset reset(*this, env);
    drawPoses(env);
}

bool PictureLoop::turn(PictureEnv& env)
{
    IRenderer& renderer = *job_.renderer;
    State& s = state_;
    setPhase(1, env);
    env.turn();

    if (plan_.capPeriodMs > 0 && s.nextCappedMs > msAt(env.now())) {
        setPhase(2, env);
        if (env.waitUntil(s.nextCappedMs, true))
            return false;
    }

    setPhase(3, env);
    bool room = false;
    bool screenWaited = false;
    if (!plan_.paced) {
        room = plan_.lowLatency ? renderer.waitLowLatency(1.0) : renderer.waitForRoom(1.0);
    } else {
        const double now = msAt(env.now());
        const int32_t queued = renderer.queuedPresents();
        const double cost = s.cost.meanOrZero();
        const double lag = s.lag.meanOrZero();
        const double share = s.waitsForShown ? 0.85 : 0.65;
        if (queued >= 0 && !s.gaveUp && now >= s.retryAfterMs && cost > 0 && lag > 0 && plan_.holdMs > 0 &&
            (cost + lag) / plan_.holdMs <= share) {
            s.cheapEnough = true;
        } else {
            s.cheapEnough = s.waitsForShown = false;
            s.cheapRun = s.slowRun = 0;
        }
        if (s.waitsForShown && queued > (plan_.hold != 1 ? 1 : 0) + s.extraHold) {
            if (!(s.overSinceMs > 0))
                s.overSinceMs = now;
            if (now - s.overSinceMs <= 3 * plan_.holdMs + 50) {
                setPhase(4, env);
                return !env.waitUntil(now + 0.5, false);
            }
            // The display's count of shown pictures stood still: go by the chain's room.
            s.cheapEnough = s.waitsForShown = false;
            s.cheapRun = 0;
            s.overSinceMs = 0.0;
            s.retryAfterMs = now + retryAfter;
            ++record_.stoodStill;
            room = renderer.waitForGpu(1.0);
        } else {
            s.overSinceMs = 0.0;
            screenWaited = s.waitsForShown;
            room = s.waitsForShown ? renderer.waitForRoom(1.0) : renderer.waitForGpu(1.0);
        }
    }
    if (!room)
        return true;

    const int64_t t = env.now();
    const double tMs = msAt(t);
    const PresentSync sync = job_.presentLog->writeSync(renderer.presentStats());
    if (plan_.paced && !(plan_.capPeriodMs > 0) && s.mayWaitForShown && s.waitsForShown && sync.consecutive &&
        sync.world)
        judgeStay(s, sync, plan_.hold >= 1 ? plan_.holdMs / plan_.hold : 0.0);

    const double p = snapToVblank(tMs, plan_.snapToRefresh, true, s.nextCappedMs, plan_.timing);
    const double world = (p - plan_.baseMs) / FrameClock::frameMs + (plan_.baseFrame - 1.0);
    const double end = job_.dataEnd ? job_.dataEnd() : 0.0;
    const double newest = std::min(end, world);
    const double target = std::max(s.shownTime, newest);
    if (!(target > s.posedTime + freshBy) && !posePending_) {
        ++record_.idleLooks;
        setPhase(5, env);
        return !env.waitUntil(tMs + 0.25, false);
    }

    // The game's next vblank asks the renderer back about a frame after the lend began, and
    // waits for a picture still being built. One that would outlast the lend is begun only in
    // its first moments, where it has the whole frame; later it waits for the next lend. A
    // game that has not asked half a frame past that has a long frame: the picture begins.
    const double pictureMs = s.cost.meanOrZero();
    const double lendEndMs = lendBeganMs_ + FrameClock::frameMs;
    const double lateAskMs = lendEndMs + FrameClock::frameMs / 2;
    if (pictureMs > 0 && tMs > lendBeganMs_ + beginSlackMs && tMs < lateAskMs && tMs + pictureMs > lendEndMs) {
        ++record_.putOff;
        setPhase(9, env);
        return !env.waitUntil(lateAskMs, false);
    }

    setPhase(6, env);
    if (screenWaited)
        ++record_.afterShown;
    if (!s.waitsForShown && s.cheapEnough && ++s.cheapRun >= runToWait)
        s.waitsForShown = true;
    if (s.shownTime > newest)
        ++record_.heldAtLast;
    if (end < world)
        ++record_.atDataEnd;
    if (plan_.lowLatency) {
        renderer.markLowLatencyFrame();
        ++record_.driverBegun;
    }
    // A lend's first picture is posed even at the time the vblank posed: the console frame
    // built since is not shown as it was built.
    const bool newer = target > s.posedTime + freshBy;
    bool fresh = false;
    if (newer || posePending_) {
        if (job_.pose(target)) {
            s.posedTime = target;
            ++record_.posed;
            posePending_ = true;
            fresh = newer;
        } else {
            ++record_.poseRefused;
        }
    }
    s.shownTime = std::max(s.shownTime, s.posedTime);

    setPhase(7, env);
    PresentLine line;
    line.kind = PresentKind::world;
    line.frame = plan_.frame;
    line.worldTime = s.posedTime;
    line.ms = tMs;
    line.interval = plan_.untimed ? 0 : plan_.interval;
    line.world = true;
    line.free = plan_.untimed;
    const PresentStats stats = job_.presentLog->writePresent(renderer, PresentAsk{plan_.interval, !plan_.lowLatency},
                                                             line);
    posePending_ = false;
    const bool alive = afterPresent(t, stats);
    measure(t, env.now(), stats, fresh);
    if (!alive)
        return false;
    s.nextCappedMs = nextDue(s.nextCappedMs, plan_.capPeriodMs, tMs);
    return true;
}

bool PictureLoop::afterPresent(int64_t t, const PresentStats& stats)
{
    if (!record_.anyPresented) {
        record_.anyPresented = true;
        record_.firstPresent = t;
    }
    ++record_.presented;
    ++presentedSinceLend_;
    record_.lastStats = stats;
    if (stats.refreshHz > 0)
        record_.refreshHz = stats.refreshHz;
    if (stats.lostReason.empty())
        return true;
    record_.deviceLost = true;
    return false;
}

void PictureLoop::measure(int64_t t, int64_t end, const PresentStats& stats, bool freshPose)
{
    const bool freshBefore = lastFresh_;
    lastFresh_ = freshPose;
    State& s = state_;
    if (s.warmup > 0) {
        --s.warmup;
        return;
    }
    if (!freshPose)
        return;
    const double cost = msAt(end - t);
    s.cost.add(cost);
    record_.costSumMs += cost;
    ++record_.costCount;
    if (freshBefore && stats.gpuMs >= 0) {
        s.lag.add(stats.gpuMs);
        record_.lagSumMs += stats.gpuMs;
        ++record_.lagCount;
    }
}

void PictureLoop::drawPoses(PictureEnv& env)
{
    IRenderer& renderer = *job_.renderer;
    State& s = state_;
    record_.ran = true;
    presentedSinceLend_ = 0;
    setPhase(8, env);
    // The vblank's own picture first, as the host posed it; then each scheduled pose.
    for (int32_t i = -1; i < int32_t(plan_.poses.size()); ++i) {
        const int64_t t = env.now();
        if (i >= 0) {
            double at = plan_.poses[size_t(i)];
            if (job_.movedOn && job_.movedOn())
                at += nudge;
            if (job_.pose(at)) {
                s.posedTime = at;
                ++record_.posed;
            } else {
                ++record_.poseRefused;
            }
            s.shownTime = std::max(s.shownTime, s.posedTime);
        }
        PresentLine line;
        line.kind = PresentKind::world;
        line.frame = plan_.frame;
        line.worldTime = s.posedTime;
        line.ms = msAt(t);
        line.world = true;
        const PresentStats stats = job_.presentLog->writePresent(renderer, PresentAsk{0, !plan_.lowLatency}, line);
        const bool alive = afterPresent(t, stats);
        if (job_.poseLogger)
            job_.poseLogger(i + 1, s.posedTime);
        if (!alive)
            break;
    }
}

} // namespace qv
