#pragma once
// Refusals a test scripts into a device: a creation call refused by its number, by the
// format, sample count or bind flags it asks for, or by the name of the call.

#include "platform/gfx/format.h"
#include "platform/gfx/result.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace qv::plat::gfx {

// What a creation call asks for; zero fields ask for nothing in particular.
struct CreationAsk {
    const char* call = "";
    Format format = DXGI_FORMAT_UNKNOWN;
    uint32_t sampleCount = 0;
    uint32_t bindFlags = 0;
};

class FailureScript {
public:
    // The n-th creation call from now on (1 the next one) is refused.
    void refuseCallNumber(uint64_t number);
    void refuseFormat(Format format);
    void refuseSampleCount(uint32_t count);
    // Any call asking for one of these bind flags is refused.
    void refuseBindFlags(uint32_t flags);
    void refuseCall(const std::string& name);
    // The code refusals answer with (OutOfMemory unless set).
    void setRefusalCode(Result code);
    void clear();

    // Counts the call; Ok, or the refusal's code with its reason.
    Result check(const CreationAsk& ask, std::string& reason);
    // Whether the format, sample count or bind flags asked for are refused; not counted
    // as a call (for the questions a device answers about what it can do).
    bool refusesQuietly(const CreationAsk& ask) const;

private:
    mutable std::mutex lock_;
    uint64_t calls_ = 0;
    std::set<uint64_t> numbers_;
    std::set<Format> formats_;
    std::set<uint32_t> sampleCounts_;
    uint32_t bindFlags_ = 0;
    std::set<std::string> names_;
    Result code_ = Result::OutOfMemory;
};

} // namespace qv::plat::gfx
