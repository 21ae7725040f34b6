#pragma once
// What a Direct3D 11 device and every object it made share: the tally of live objects,
// the test's scripts (refusals, query answers, removal), and the messages the device
// gave about calls it turned down.

#include "platform/gfx/failure_script.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// How queries answer: after how many reads they are ready, the timestamp clock, and a
// code that every read answers instead when set.
struct D3d11QueryScript {
    uint32_t notReadyReads = 0;
    uint64_t frequency = 1'000'000'000;
    uint64_t ticksPerStamp = 1000;
    bool disjoint = false;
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

private:
    mutable std::mutex lock_;
    std::vector<std::string> messages_;
    Result removed_ = Result::Ok;
    D3d11QueryScript queries_;
    uint64_t ticks_ = 0;
};

} // namespace qv::plat::gfx
