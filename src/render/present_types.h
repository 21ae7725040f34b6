#pragma once

// What the pacer asks of a renderer's present and what the renderer answers about presenting.

#include <cstdint>
#include <string>

namespace qv {

struct PresentAsk {
    int32_t interval = -1; // -1: the renderer's own choice
    bool paced = false;    // the pacer's scheduled and unpaced presents
};

struct PresentStats {
    int32_t refreshHz = 0;     // 0 when the swap chain gives none
    std::string lostReason;    // empty while the device is not lost
    uint64_t longWaitRuns = 0; // three-second runs of waits that ran out
    uint64_t waitsRanOut = 0;
    uint64_t presentCount = 0; // the swap chain's own counts, compared by the present log
    uint64_t refreshCount = 0;
    double gpuMs = -1.0; // the GPU's time for the frame; -1 when the backend times none
};

struct PresentCaps {
    int32_t maxSyncInterval = 0; // 0 without a swap chain
    bool waitable = false;       // the swap chain has a frame-latency object
    bool lowLatency = false;
    bool lendable = false; // its frames may be presented by another thread
};

} // namespace qv
