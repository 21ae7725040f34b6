#include "app/pictures/host_pictures.h"

#include "app/display/presentation.h"
#include "app/pacing/display_pacer.h"
#include "app/pictures/picture_lease_env.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread_id.h"
#include "render/renderer.h"

#include <cstdio>

namespace qv {

namespace {

constexpr const char* unaskedReason = "a backend it reached without asking for the renderer first";
constexpr const char* lockstepReason = "the scheduled poses it is drawing while this thread waits (lockstep)";

// The main thread drawing scheduled poses itself: nothing asks the renderer back.
class MainThreadEnv : public PictureEnv {
public:
    int64_t now() override { return plat::monotonicNs(); }
    void turn() override {}
    bool waitUntil(double, bool) override { return false; }
    bool askedBack() override { return false; }
};

} // namespace

HostPictures::HostPictures(const GraphicsSettings& settings, Presentation& presentation, Reach reach)
    : settings_(settings), presentation_(presentation), reach_(std::move(reach))
{
    presentation_.setAccessHook([this] { onAccess(); });
}

HostPictures::~HostPictures()
{
    presentation_.setAccessHook(nullptr);
    lease_.stopThread();
}

std::string HostPictures::threadSetting() const
{
    return qv::threadSetting(settings_);
}

ThreadMode HostPictures::threadMode() const
{
    return threadModeOf(threadSetting());
}

bool HostPictures::threadWanted() const
{
    return threadMode() != ThreadMode::off && !couldNotStart_;
}

int32_t HostPictures::posesAsked() const
{
    return qv::posesAsked(settings_.getString(setting::debugPoses));
}

RenderLease::Job HostPictures::loopJob()
{
    return [this](RenderLease& lease) {
        PictureLoop::LeaseEnv env(lease);
        loop_.run(env);
    };
}

PictureLoop::Job HostPictures::jobFor(DisplayPacer& pacer)
{
    PictureLoop::Job job;
    job.renderer = presentation_.current();
    job.presentLog = &pacer.presentLog();
    job.pose = reach_.pose;
    job.dataEnd = reach_.dataEnd;
    return job;
}

void HostPictures::handOver(DisplayPacer& pacer, const PictureLoop::Plan& plan, const PictureLoop::Job& job)
{
    if (reach_.takeLentFrame)
        reach_.takeLentFrame();
    currentRendererName();
    currentWide();
    if (IRenderer* renderer = presentation_.current())
        renderer->forgetFrame();
    loop_.prepare(plan, job);
    pacer.markLent();
}

bool HostPictures::posesWorld(DisplayPacer& pacer, bool paced) const
{
    return threadMode() != ThreadMode::off && !couldNotStart_ && reach_.pose && pacer.planLend(paced).lend;
}

void HostPictures::lendPictures(DisplayPacer& pacer, bool paced)
{
    pacer_ = &pacer;
    if (threadMode() == ThreadMode::off || couldNotStart_ || !reach_.pose)
        return;
    const PictureLoop::Plan plan = pacer.planLend(paced);
    if (!plan.lend || !startThread(loopJob()))
        return;
    handOver(pacer, plan, jobFor(pacer));
    lend();
}

std::string HostPictures::threadNote(const DisplayPacer& pacer) const
{
    if (threadMode() == ThreadMode::off)
        return "off";
    if (couldNotStart_)
        return "on, but the thread could not be started: off for the rest of the run";
    const PacerState& state = pacer.state();
    if (state.modernPacing && state.engineRate && !state.caps.lendable)
        return "on, but the backend in force does not say its frames may be lent: one picture a tick while it is";
    if (lease_.counts().lends > 0)
        return "on";
    return "on, and not started: no vblank's pictures have been the thread's to make";
}

void HostPictures::scheduledPoses(DisplayPacer& pacer, int32_t n)
{
    pacer_ = &pacer;
    if (!reach_.pose)
        return;
    ThreadMode mode = threadMode();
    if (mode != ThreadMode::off && !pacer.state().caps.lendable)
        mode = ThreadMode::off;
    // A thread that cannot be started draws nothing this vblank; the next tries again.
    if (mode != ThreadMode::off && !lease_.started() && !lease_.start(loopJob()))
        return;

    const uint64_t f = reach_.frameCounter ? reach_.frameCounter() : 0;
    PictureLoop::Plan plan;
    plan.lend = true;
    plan.frame = f;
    plan.state = pacer.state().loop;
    plan.state.shownTime = plan.state.posedTime;
    plan.poses = scheduledPoseTimes(f, n);

    PictureLoop::Job job = jobFor(pacer);
    // The log's settings as this vblank has them; the lines are written on whichever thread draws.
    const std::string path = settings_.getString(setting::debugPosesLog);
    const std::string dumpRange = settings_.getString(setting::debugPosesDump);
    IRenderer* renderer = job.renderer;
    job.poseLogger = [this, path, dumpRange, renderer, f](int32_t index, double worldTime) {
        if (path.empty() || !renderer)
            return;
        PosePicture picture;
        picture.ok = renderer->readPicture(picture.pixels, picture.width, picture.height);
        posesLog_.write(path, dumpRange, picture, f, index, worldTime);
    };
    if (settings_.getBool(setting::debugPosesFault)) {
        const uint64_t at = vblanks_.load();
        job.movedOn = [this, at] { return vblanks_.load() != at; };
    }
    handOver(pacer, plan, job);

    if (mode != ThreadMode::off) {
        lease_.wake();
        if (mode == ThreadMode::lockstep)
            recall(lockstepReason);
        return;
    }
    MainThreadEnv env;
    loop_.runScheduled(env);
    pacer.takeLendRecord(loop_.takeRecord());
}

bool HostPictures::startThread(RenderLease::Job job)
{
    if (couldNotStart_)
        return false;
    if (lease_.start(std::move(job)))
        return true;
    couldNotStart_ = true;
    const std::string text = "the pictures' thread could not be started: the world's pictures one a tick, by the "
                             "main thread, for the rest of the run";
    if (reach_.writeEvent)
        reach_.writeEvent(text);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    return false;
}

void HostPictures::lend()
{
    lease_.wake();
    if (!reachOnce_ || !lease_.lent())
        return;
    reachOnce_ = false;
    if (IRenderer* renderer = presentation_.current())
        (void)renderer->name();
}

void HostPictures::takeLoopRecord(double waitedMs)
{
    if (!pacer_)
        return;
    pacer_->takeLendRecord(loop_.takeRecord());
    // The vblank's late time does not count the wait for the renderer.
    if (waitedMs > 0)
        pacer_->addRecallWait(waitedMs);
}

double HostPictures::recall(const std::string& reason)
{
    if (lease_.lent()) {
        double wait = 0.0;
        if (reach_.stopAsked && reach_.leaveForStop) {
            wait = recallFor(reason, reach_.stopAsked);
            // Asked to stop while the picture is still drawn: the run ends without it.
            if (lease_.lent())
                reach_.leaveForStop();
        }
        wait += recallFor(reason);
        takeLoopRecord(wait);
        recallWaitMs_ += wait;
        return wait;
    }
    if (unaskedPending_) {
        unaskedPending_ = false;
        takeLoopRecord(unaskedWaitMs_);
        unaskedWaitMs_ = 0.0;
    }
    return 0.0;
}

double HostPictures::recallFor(const std::string& reason, const RenderLease::StopCheck& stopAsked)
{
    const auto report = [this, &reason](double ms) {
        const std::string message = watchdogMessage(ms, loop_.describeState(plat::monotonicNs()), reason);
        if (reach_.writeEvent)
            reach_.writeEvent(message);
        if (watchdogReports_ == 0)
            logLine("pictures", "%s", watchdogLogLine(message).c_str());
        ++watchdogReports_;
        lastWatchdog_ = message;
    };
    return lease_.waitParked(report, stopAsked);
}

void HostPictures::onAccess()
{
    if (!lease_.started())
        return;
    const uint32_t self = plat::currentThreadId();
    if (self == lease_.ownerThread() || self != lease_.mainThread())
        return;
    const double wait = recallFor(unaskedReason);
    ++unaskedRecalls_;
    unaskedWaitMs_ += wait;
    recallWaitMs_ += wait;
    unaskedPending_ = true;
}

double HostPictures::takeRecallWaitMs()
{
    if (!lease_.started())
        return -1.0;
    const double wait = recallWaitMs_;
    recallWaitMs_ = 0.0;
    return wait;
}

std::string HostPictures::currentRendererName()
{
    if (lease_.lent())
        return rendererName_;
    IRenderer* renderer = presentation_.current();
    rendererName_ = renderer ? renderer->name() : "";
    return rendererName_;
}

bool HostPictures::currentWide()
{
    if (lease_.lent())
        return wide_;
    IRenderer* renderer = presentation_.current();
    wide_ = renderer && renderer->supports("wide");
    return wide_;
}

void HostPictures::presentHeld()
{
    recall("a held game's picture");
    if (reach_.renderPaused && reach_.renderPaused())
        return;
    if (IRenderer* renderer = presentation_.current()) {
        renderer->present(PresentAsk{-1, false});
        ++heldPresents_;
    }
}

void HostPictures::end()
{
    recall("the program's end");
    lease_.stopThread();
}

std::string HostPictures::threadsCommand(const std::string& argument)
{
    if (argument.rfind("stall", 0) == 0)
        return stallReply(argument);
    if (argument == "reach") {
        reachOnce_ = true;
        return "at the next vblank whose pictures are lent, this thread reaches the backend once without asking "
               "for the renderer first; `threads` afterwards says the renderer was taken back for it\n";
    }
    return threadsReport();
}

std::string HostPictures::threadsReport()
{
    std::string snapshot;
    if (lease_.lent())
        snapshot = "as this was asked the pictures' thread was " + loop_.describeState(plat::monotonicNs()) + "\n";
    recall("the debug port's `threads`");
    char line[640];
    std::string watchdog;
    if (watchdogReports_ > 0) {
        std::snprintf(line, sizeof line, "the watchdog spoke %llu time(s); the last: %s\n",
                      static_cast<unsigned long long>(watchdogReports_), lastWatchdog_.c_str());
        watchdog = line;
    }
    std::string refused;
    if (threadMode() != ThreadMode::off && pacer_ && pacer_->state().modernPacing && pacer_->state().engineRate &&
        !pacer_->state().caps.lendable)
        refused = "the backend in force does not say its frames may be presented by another thread "
                  "(PresentCaps::lendable): it is lent to none\n";
    std::string unasked;
    if (unaskedRecalls_ > 0) {
        std::snprintf(line, sizeof line,
                      "the renderer was taken back %llu time(s) for a backend this thread reached without asking "
                      "for it first: safe, and a place to find (where the build checks ownership, it is counted "
                      "below)\n",
                      static_cast<unsigned long long>(unaskedRecalls_));
        unasked = line;
    }
    std::string thread = "the pictures' thread: not started (the main thread makes every picture)\n";
    if (lease_.started()) {
        const RenderLease::Counts& counts = lease_.counts();
        std::snprintf(line, sizeof line,
                      "the pictures' thread: %s; lent %llu times, asked back %llu; the main thread waited for it "
                      "%.2f ms on the average, %.2f at the most, %llu time(s) a tenth of a second or more\n",
                      "parked, the main thread holds the renderer", static_cast<unsigned long long>(counts.lends),
                      static_cast<unsigned long long>(counts.recalls),
                      counts.recalls ? counts.totalWaitMs / static_cast<double>(counts.recalls) : 0.0, counts.maxWaitMs,
                      static_cast<unsigned long long>(counts.longWaits));
        thread = line;
    }
    return "renderer.thread: " + threadSetting() + "\n" + refused + thread + loop_.totalsLine() + snapshot + watchdog +
           unasked + "ownership: not checked in this build (a distribution)\n";
}

} // namespace qv
