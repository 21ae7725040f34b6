#pragma once

#include "console/gpu_capture_hooks.h"
#include "console/mdec_capture_hooks.h"
#include "cpu/gte_capture_hooks.h"
#include "cpu/store_capture_hooks.h"

namespace qv {

// Everything the console tells an attached scene capture: the CPU's stores, the GTE, the
// GPU and the MDEC's output. System::attachCapture points them all at one capture.
class ConsoleCaptureHooks : public StoreCaptureHooks,
                            public GteCaptureHooks,
                            public GpuCaptureHooks,
                            public MdecCaptureHooks {
protected:
    ~ConsoleCaptureHooks() = default;
};

} // namespace qv
