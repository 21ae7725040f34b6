#pragma once

#include "console/gpu_capture_hooks.h"
#include "console/mdec_capture_hooks.h"
#include "cpu/gte_capture_hooks.h"
#include "cpu/store_capture_hooks.h"

namespace qv {

class Bus;

// Everything the console tells an attached scene capture: the CPU's stores, the GTE, the
// GPU and the MDEC's output. System::attachCapture points them all at one capture.
class ConsoleCaptureHooks : public StoreCaptureHooks,
                            public GteCaptureHooks,
                            public GpuCaptureHooks,
                            public MdecCaptureHooks {
public:
    // The bus of the machine the capture is attached to (null when detached), through
    // which the title can be asked about the frame's memory.
    virtual void takeBus(const Bus* bus) = 0;

protected:
    ~ConsoleCaptureHooks() = default;
};

} // namespace qv
