#pragma once

// The hand-over of the renderer between the main thread and the pictures' thread. Only one
// thread may use a renderer backend at a time: the main thread lends the renderer after a
// frame's work (wake) and takes it back before it touches a backend again (waitParked).
// A failure of the hand-over itself ends the run, since after it nobody knows which
// thread holds the renderer.

#include "platform/events.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace qv {

class RenderLease {
public:
    using Job = std::function<void(RenderLease&)>;
    // Told the ms waited so far by a recall that takes long.
    using Report = std::function<void(double waitedMs)>;

    struct Counts {
        uint64_t lends = 0;
        uint64_t recalls = 0;   // recalls that found the renderer lent
        uint64_t longWaits = 0; // recalls whose wait reached 100 ms
        double totalWaitMs = 0.0;
        double maxWaitMs = 0.0;
    };

    RenderLease() = default;
    RenderLease(const RenderLease&) = delete;
    RenderLease& operator=(const RenderLease&) = delete;
    ~RenderLease();

    // Makes the thread on the first call; later calls drop the job and succeed. False when
    // the hand-over's events cannot be made.
    bool start(Job job);
    // Lends the renderer to the started, parked thread.
    void wake();
    // Asks the renderer back and waits, as long as it takes, until the thread has parked;
    // the ms waited (0 when nothing was lent). The report is called at 100 ms and then
    // about once a second. With a stop check, it is asked every 20 ms or so while the wait
    // lasts, told the ms waited so far, and a yes ends the wait with the renderer still lent
    // (lent() stays true): the thread has been asked back and parks when its picture is done.
    using StopCheck = std::function<bool(double waitedMs)>;
    double waitParked(const Report& report = {}, const StopCheck& stopAsked = {});
    // Takes the renderer back and ends the thread.
    void stopThread();

    bool started() const { return picturesThread_ != 0; }
    bool lent() const { return lent_; }
    bool askedBack() const { return askedBack_.load(); }
    plat::Event* askBackEvent() const { return askBackEvent_.get(); }
    uint32_t ownerThread() const { return ownerThread_.load(); }
    uint32_t mainThread() const { return mainThread_; }
    uint32_t picturesThread() const { return picturesThread_; }
    const Counts& counts() const { return counts_; }

    // The common report of a failed hand-over; ends the process.
    [[noreturn]] static void fatal(const char* reason);

private:
    void run();
    void closeEvents();

    std::thread thread_;
    Job job_;
    std::unique_ptr<plat::Event> lendEvent_;
    std::unique_ptr<plat::Event> parkedEvent_;
    std::unique_ptr<plat::Event> askBackEvent_;
    std::atomic<bool> askedBack_{false};
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> ownerThread_{0};
    uint32_t mainThread_ = 0;
    uint32_t picturesThread_ = 0;
    uint32_t mxcsr_ = 0;
    uint32_t controlWord_ = 0;
    bool lent_ = false; // main thread only
    Counts counts_;
};

} // namespace qv
