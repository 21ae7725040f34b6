#include "platform/gfx/failure_script.h"

namespace qv::plat::gfx {

void FailureScript::refuseCallNumber(uint64_t number)
{
    std::lock_guard hold(lock_);
    numbers_.insert(calls_ + number);
}

void FailureScript::refuseFormat(Format format)
{
    std::lock_guard hold(lock_);
    formats_.insert(format);
}

void FailureScript::refuseSampleCount(uint32_t count)
{
    std::lock_guard hold(lock_);
    sampleCounts_.insert(count);
}

void FailureScript::refuseBindFlags(uint32_t flags)
{
    std::lock_guard hold(lock_);
    bindFlags_ |= flags;
}

void FailureScript::refuseCall(const std::string& name)
{
    std::lock_guard hold(lock_);
    names_.insert(name);
}

void FailureScript::setRefusalCode(Result code)
{
    std::lock_guard hold(lock_);
    code_ = code;
}

void FailureScript::clear()
{
    std::lock_guard hold(lock_);
    numbers_.clear();
    formats_.clear();
    sampleCounts_.clear();
    bindFlags_ = 0;
    names_.clear();
}

Result FailureScript::check(const CreationAsk& ask, std::string& reason)
{
    std::lock_guard hold(lock_);
    const uint64_t number = ++calls_;
    const std::string call = ask.call;
    if (numbers_.erase(number))
        reason = call + " is refused as creation call " + std::to_string(number);
    else if (ask.format != DXGI_FORMAT_UNKNOWN && formats_.count(ask.format))
        reason = call + " is refused for the format " + formatName(ask.format);
    else if (ask.sampleCount != 0 && sampleCounts_.count(ask.sampleCount))
        reason = call + " is refused for " + std::to_string(ask.sampleCount) + " samples";
    else if (ask.bindFlags & bindFlags_)
        reason = call + " is refused for its bind flags " + std::to_string(ask.bindFlags & bindFlags_);
    else if (names_.count(call))
        reason = call + " is refused";
    else
        return Result::Ok;
    return code_;
}

bool FailureScript::refusesQuietly(const CreationAsk& ask) const
{
    std::lock_guard hold(lock_);
    return (ask.format != DXGI_FORMAT_UNKNOWN && formats_.count(ask.format)) ||
           (ask.sampleCount != 0 && sampleCounts_.count(ask.sampleCount)) || (ask.bindFlags & bindFlags_);
}

} // namespace qv::plat::gfx
