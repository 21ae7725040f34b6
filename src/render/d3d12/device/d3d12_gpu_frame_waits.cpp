// The wait for the frames in flight: before a frame is recorded, and in the host's pacing
// with a budget of milliseconds.
#include "render/d3d12/device/d3d12_gpu.h"

#include "base/time_units.h"
#include "platform/gfx/d3d12_queue.h"

#include <cmath>

namespace qv {

bool D3D12Gpu::waitFramesInFlight(double ms, unsigned frames)
{
    const uint64_t allowed = std::clamp(frames, 1u, 2u);
    const uint64_t submitted = counters_.framesSubmitted;
    if (oneFrameInFlight_ || submitted < allowed || !fence_)
        return true;
    // The last two frames' fences are kept by the parity of the frame count.
    const uint64_t target = frameFence_[(submitted - allowed) % 2];
    if (fence_->GetCompletedValue() < target && ms != 0.0) {
        const double start = monotonicMs();
        if (ms < 0.0) {
            waitForFence(target);
        } else {
            // A wake before the fence is there waits again for the rest of the budget.
            double waitMs = std::max(std::floor(ms), 1.0);
            for (;;) {
                fence_->SetEventOnCompletion(target, plat::gfx::eventHandle(fenceEvent_));
                static_cast<void>(fenceEvent_.wait(int64_t(waitMs * 1e6)));
                const double left = start + ms - monotonicMs();
                if (fence_->GetCompletedValue() >= target || left <= 0.0)
                    break;
                waitMs = std::ceil(left);
            }
            ++counters_.fenceWaits;
            counters_.fenceWaitMs += monotonicMs() - start;
        }
    }
    if (fence_->GetCompletedValue() >= target) {
        framesStall_.succeeded();
        return true;
    }
    if (framesStall_.failed(monotonicMs()) && stallReporter_)
        stallReporter_();
    return false;
}

} // namespace qv
