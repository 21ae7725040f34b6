#include "platform/gfx/d3d11_shared.h"

#include "platform/log.h"

namespace qv::plat::gfx {

void D3d11Shared::note(const std::string& message)
{
    logLine("d3d11", "%s", message.c_str());
    std::lock_guard hold(lock_);
    if (messages_.size() >= 1024)
        messages_.erase(messages_.begin());
    messages_.push_back(message);
}

std::vector<std::string> D3d11Shared::messages() const
{
    std::lock_guard hold(lock_);
    return messages_;
}

void D3d11Shared::clearMessages()
{
    std::lock_guard hold(lock_);
    messages_.clear();
}

void D3d11Shared::remove(Result reason)
{
    std::lock_guard hold(lock_);
    removed_ = reason;
}

Result D3d11Shared::removedReason() const
{
    std::lock_guard hold(lock_);
    return removed_;
}

D3d11QueryScript D3d11Shared::queryScript() const
{
    std::lock_guard hold(lock_);
    return queries_;
}

void D3d11Shared::setQueryScript(const D3d11QueryScript& script)
{
    std::lock_guard hold(lock_);
    queries_ = script;
}

uint64_t D3d11Shared::nextStamp()
{
    std::lock_guard hold(lock_);
    ticks_ += queries_.ticksPerStamp;
    return ticks_;
}

} // namespace qv::plat::gfx
