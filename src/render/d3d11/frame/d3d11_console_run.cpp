#include "render/d3d11/frame/d3d11_console_run.h"

namespace qv {

bool D3D11ConsoleRun::State::operator==(const State& other) const
{
    const ConsolePassLook& a = look;
    const ConsolePassLook& b = other.look;
    return a.block == b.block && a.blend == b.blend && a.blendMode == b.blendMode && a.blendFactor == b.blendFactor &&
           a.depthOff == b.depthOff && a.maskCheck == b.maskCheck && a.maskSet == b.maskSet &&
           a.depthKind == b.depthKind && a.writesDepth == b.writesDepth && views == other.views &&
           scissor == other.scissor;
}

bool D3D11ConsoleRun::continues(const State& next, uint32_t first) const
{
    return count_ > 0 && first == first_ + count_ && next == state_;
}

bool D3D11ConsoleRun::take(const State& next, uint32_t first, uint32_t count)
{
    if (continues(next, first)) {
        count_ += count;
        ++joined;
        ++joinedThisFrame_;
        return true;
    }
    state_ = next;
    first_ = first;
    count_ = count;
    return false;
}

void D3D11ConsoleRun::beginFrame()
{
    joinedLastFrame = joinedThisFrame_;
    joinedThisFrame_ = 0;
}

D3D11ConsoleRun::Draw D3D11ConsoleRun::close()
{
    const Draw draw{first_, count_};
    count_ = 0;
    return draw;
}

} // namespace qv
