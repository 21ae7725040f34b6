#include "render/d3d12/frame/d3d12_frame_history.h"

namespace qv {

void D3D12FrameHistory::restart(const char* reason)
{
    valid_ = false;
    reason_ = reason;
    ++restarts_;
}

bool D3D12FrameHistory::settle(bool justAsked, bool running, bool stillWaiting)
{
    if (!justAsked && !(running && stillWaiting))
        return false;
    valid_ = false;
    reason_ = "a settle restarted the history";
    ++settleRestarts_;
    return true;
}

bool D3D12FrameHistory::noteWorld(Source source, bool cut, uint32_t shot)
{
    bool restarted = false;
    if (seen_ && source != source_) {
        restart("the world changed hands (a game's frame, a folder, the title's state drawn by the engine)");
        restarted = true;
    } else if (seen_ && cut_ && cut && shot != shot_) {
        restart("the title cut to another shot");
        restarted = true;
    }
    seen_ = true;
    source_ = source;
    cut_ = cut;
    shot_ = shot;
    return restarted;
}

} // namespace qv
