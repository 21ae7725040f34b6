#pragma once
// What a Direct3D 11 device and every object it made share: the tally of live objects,
// the test's scripts (refusals, query answers, removal), the messages the device gave
// about calls it turned down, and the executor installed into the device, if any.

#include "platform/gfx/failure_script.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d11Executor;

// How queries answer: after how many reads they are ready, the timestamp clock, and a
// code that every read answers instead when set. The device has no clock of the GPU's work
// of its own: without an executor that keeps one its timestamps only count the queries
// ended, so unless a test scripts a clock its disjoint query says the timestamps between
// it cannot be trusted.
struct D3d11QueryScript {
    uint32_t notReadyReads = 0;
    uint64_t frequency = 1'000'000'000;
    uint64_t ticksPerStamp = 1000;
    bool disjoint = true;
    Result failure = Result::Ok;
};

class D3d11Shared {
public:
    D3d11Shared(std::shared_ptr<ObjectTally> tally, std::shared_ptr<FailureScript> script)
        : tally(std::move(tally)), script(std::move(script))
    {}

    // Keeps a message of a call the device turned down (the newest 1024) and prints it.
    void note(const std::string& message);
    std::vector<std::string> messages() const;
    void clearMessages();

    // The removal a test scripted: every later creation and present fails with it.
    void remove(Result reason);
    Result removedReason() const;

    const std::shared_ptr<ObjectTally> tally;
    // Shared with the factory that made the device, so refusals can be scripted before.
    const std::shared_ptr<FailureScript> script;

    D3d11QueryScript queryScript() const;
    void setQueryScript(const D3d11QueryScript& script);
    // The next timestamp, in ticks of the script's frequency.
    uint64_t nextStamp();
    // Timestamps an executor keeping a clock could not take (each then counted instead),
    // so a disjoint query around them vouches for none.
    void missStamp() { missedStamps_.fetch_add(1); }
    uint64_t missedStamps() const { return missedStamps_.load(); }

    // The executor that runs the device's work; null while none is installed. Installing
    // answers the one before.
    D3d11Executor* executor() const { return executor_.load(std::memory_order_acquire); }
    D3d11Executor* installExecutor(D3d11Executor* executor) { return executor_.exchange(executor); }
    uint64_t nextObjectId() { return objectIds_.fetch_add(1) + 1; }

private:
    mutable std::mutex lock_;
    std::vector<std::string> messages_;
    Result removed_ = Result::Ok;
    D3d11QueryScript queries_;
    uint64_t ticks_ = 0;
    std::atomic<D3d11Executor*> executor_{nullptr};
    std::atomic<uint64_t> objectIds_{0};
    std::atomic<uint64_t> missedStamps_{0};
};

} // namespace qv::plat::gfx
