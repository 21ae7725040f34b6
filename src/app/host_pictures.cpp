#include "app/host_pictures.h"

#include "app/presentation.h"
#include "platform/thread_id.h"
#include "render/renderer.h"

#include <cstdio>

namespace qv {

namespace {

constexpr const char* unaskedReason = "a backend it reached without asking for the renderer first";

} // namespace

HostPictures::HostPictures(const GraphicsSettings& settings, Presentation& presentation, Reach reach)
    : settings_(settings), presentation_(presentation), reach_(std::move(reach))
{
    presentation_.accessHook = [this] { onAccess(); };
}

HostPictures::~HostPictures()
{
    presentation_.accessHook = nullptr;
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

double HostPictures::recall(const std::string& reason)
{
    if (lease_.lent()) {
        const double wait = recallFor(reason);
        recallWaitMs_ += wait;
        return wait;
    }
    if (unaskedPending_) {
        unaskedPending_ = false;
        unaskedWaitMs_ = 0.0;
    }
    return 0.0;
}

double HostPictures::recallFor(const std::string& reason)
{
    return lease_.waitParked([this, &reason](double ms) {
        const std::string state = reach_.loopState ? reach_.loopState() : phaseWords(0);
        const std::string message = watchdogMessage(ms, state, reason);
        if (reach_.writeEvent)
            reach_.writeEvent(message);
        std::printf("%s\n", message.c_str());
        std::fflush(stdout);
        ++watchdogReports_;
        lastWatchdog_ = message;
    });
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
        snapshot = "as this was asked the pictures' thread was " +
                   (reach_.loopState ? reach_.loopState() : std::string(phaseWords(0))) + "\n";
    recall("the debug port's `threads`");
    char line[640];
    std::string watchdog;
    if (watchdogReports_ > 0) {
        std::snprintf(line, sizeof line, "the watchdog spoke %llu time(s); the last: %s\n",
                      static_cast<unsigned long long>(watchdogReports_), lastWatchdog_.c_str());
        watchdog = line;
    }
    std::string unasked;
    if (unaskedRecalls_ > 0) {
        std::snprintf(line, sizeof line,
                      "the renderer was taken back %llu time(s) for a backend this thread reached without asking "
                      "for it first: safe, and a place to find (where the build checks ownership, it is counted "
                      "below)\n",
                      static_cast<unsigned long long>(unaskedRecalls_));
        unasked = line;
    }
    const std::string loop = reach_.loopTotals ? reach_.loopTotals()
                                               : "the pictures' loop: 0 lends run, 0 pictures presented in them (0 "
                                                 "posed again), 0 looks with nothing new to show\n";
    std::string thread = "the pictures' thread: not started (the main thread makes every picture)\n";
    if (lease_.started()) {
        const RenderLease::Counts& counts = lease_.counts();
        std::snprintf(line, sizeof line,
                      "the pictures' thread: %s; lent %llu times, asked back %llu; the main thread waited for it "
                      "%.2f ms on the average, %.2f at the most, %llu time(s) a tenth of a second or more\n",
                      "parked, the main thread holds the renderer", static_cast<unsigned long long>(counts.lends),
                      static_cast<unsigned long long>(counts.recalls),
                      counts.recalls ? counts.totalWaitMs / static_cast<double>(counts.recalls) : 0.0,
                      counts.maxWaitMs, static_cast<unsigned long long>(counts.longWaits));
        thread = line;
    }
    return "renderer.thread: " + threadSetting() + "\n" + thread + loop + snapshot + watchdog + unasked +
           "ownership: not checked in this build (a distribution)\n";
}

} // namespace qv
