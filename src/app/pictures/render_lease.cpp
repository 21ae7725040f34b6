#include "app/pictures/render_lease.h"
#include "base/time_units.h"
#include "platform/log.h"

#include "platform/clock.h"
#include "platform/os.h"
#include "platform/thread_id.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace qv {

namespace {

constexpr double longWaitMs = 100.0;
// How often a wait with a stop check asks it.
constexpr double stopTurnMs = 20.0;

uint32_t readMxcsr()
{
#if defined(__x86_64__) || defined(__i386__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

uint32_t readControlWord()
{
#if defined(__x86_64__) || defined(__i386__)
    uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0;
#endif
}

// The pictures' thread computes exactly as the main thread would: same rounding, same
// exception masks, same handling of denormals.
void takeFloatingPointState(uint32_t mxcsr, uint32_t controlWord)
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(mxcsr);
    const auto word = static_cast<uint16_t>(controlWord);
    asm volatile("fldcw %0" : : "m"(word));
#else
    (void)mxcsr;
    (void)controlWord;
#endif
}

double msSince(int64_t startNs)
{
    return static_cast<double>(plat::monotonicNs() - startNs) / nsPerMs;
}

} // namespace

RenderLease::~RenderLease()
{
    stopThread();
    job_ = nullptr;
}

bool RenderLease::start(Job job)
{
    if (started())
        return true;
    lendEvent_ = std::make_unique<plat::Event>(plat::Event::Reset::automatic, false);
    parkedEvent_ = std::make_unique<plat::Event>(plat::Event::Reset::manual, true);
    askBackEvent_ = std::make_unique<plat::Event>(plat::Event::Reset::manual, false);
    job_ = std::move(job);
    mainThread_ = plat::currentThreadId();
    ownerThread_ = mainThread_;
    mxcsr_ = readMxcsr();
    controlWord_ = readControlWord();
    stop_.exchange(false);

    std::promise<uint32_t> id;
    std::future<uint32_t> idKnown = id.get_future();
    try {
        thread_ = std::thread([this, &id] {
            id.set_value(plat::currentThreadId());
            run();
        });
    } catch (const std::system_error&) {
        // Without a thread nothing is ever lent: the main thread keeps every picture.
        closeEvents();
        job_ = nullptr;
        return false;
    }
    picturesThread_ = idKnown.get();
    return true;
}

void RenderLease::run()
{
    plat::setThreadName("pictures");
    takeFloatingPointState(mxcsr_, controlWord_);
    try {
        for (;;) {
            lendEvent_->wait();
            if (stop_)
                return;
            job_(*this);
            ownerThread_ = mainThread_;
            parkedEvent_->set();
        }
    } catch (...) {
        // The line end first ends a line another thread may have left half-written.
        std::fputc('\n', stdout);
        logLine("fatal", "the pictures' thread's loop threw; the run ends here, as it would had the main thread "
                         "drawn the picture");
        throw;
    }
}

void RenderLease::wake()
{
    if (!started() || lent_)
        return;
    askedBack_ = false;
    askBackEvent_->reset();
    parkedEvent_->reset();
    ++counts_.lends;
    lent_ = true;
    ownerThread_ = picturesThread_;
    lendEvent_->set();
}

double RenderLease::waitParked(const Report& report, const StopCheck& stopAsked)
{
    if (!lent_)
        return 0.0;
    const int64_t t0 = plat::monotonicNs();
    askedBack_ = true;
    askBackEvent_->set();
    bool reported = false;
    double reportAtMs = longWaitMs; // the report's next due time, from the recall's start
    for (;;) {
        const double waited = static_cast<double>(static_cast<int64_t>(msSince(t0)));
        double timeoutMs = waited < reportAtMs ? reportAtMs - waited : 1.0;
        if (stopAsked)
            timeoutMs = std::min(timeoutMs, stopTurnMs);
        if (parkedEvent_->wait(static_cast<int64_t>(timeoutMs * nsPerMs)))
            break;
        const double elapsed = msSince(t0);
        if (stopAsked && stopAsked(elapsed))
            return elapsed;
        if (elapsed < reportAtMs)
            continue;
        if (!reported)
            ++counts_.longWaits;
        if (report)
            report(elapsed);
        reported = true;
        reportAtMs = elapsed + 1000.0;
    }
    lent_ = false;
    const double wait = msSince(t0);
    ++counts_.recalls;
    counts_.totalWaitMs += wait;
    counts_.maxWaitMs = std::max(counts_.maxWaitMs, wait);
    return wait;
}

void RenderLease::stopThread()
{
    if (!started())
        return;
    waitParked();
    stop_ = true;
    lendEvent_->set();
    thread_.join();
    closeEvents();
    picturesThread_ = 0;
}

void RenderLease::closeEvents()
{
    lendEvent_.reset();
    parkedEvent_.reset();
    askBackEvent_.reset();
}

void RenderLease::fatal(const char* reason)
{
    const unsigned long error = static_cast<unsigned long>(errno);
    std::fputc('\n', stdout); // ends a line another thread may have left half-written
    logLine("fatal",
            "the renderer's hand-over: %s (Windows error %lu). Its events are gone, so which thread holds the renderer "
            "can no longer be known; the run ends here",
            reason, error);
    std::abort();
}

} // namespace qv
