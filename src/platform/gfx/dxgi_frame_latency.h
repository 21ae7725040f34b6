#pragma once
// A swap chain's DXGI 1.3 side, asked of the chain (queryFrameLatency) as IDXGISwapChain2
// is asked of a real one: how many frames may be queued, and the frame-latency object. A
// chain made without the waitable flag refuses a latency and gives no object. The side
// lives as long as its chain.

#include "platform/gfx/frame_latency_waitable.h"
#include "platform/gfx/result.h"

#include <cstdint>
#include <memory>

namespace qv::plat::gfx {

class DxgiFrameLatency {
public:
    // How many frames may be queued (1 to 16); waitable chains only.
    virtual Result setMaximumFrameLatency(uint32_t frames) = 0;
    virtual uint32_t maximumFrameLatency() const = 0;
    // Signalled as each frame is done; none without the waitable flag.
    virtual std::shared_ptr<FrameLatencyWaitable> frameLatencyWaitable() const = 0;

protected:
    ~DxgiFrameLatency() = default;
};

} // namespace qv::plat::gfx
