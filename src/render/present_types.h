#pragma once

// What the pacer asks of a renderer's present and what the renderer answers about presenting.

#include <cstdint>
#include <string>

namespace qv {

struct PresentAsk {
    int32_t interval = -1; // -1: the renderer's own choice
    // The caller waited for the swap chain's room itself (the pacer's scheduled and
    // unpaced presents), so the present does not wait again.
    bool paced = false;
};

// One step of a frame's draw, with what of it the frame's thread itself ran.
struct PresentDrawStep {
    const char* name = nullptr; // null ends the list
    double ms = 0.0;
    double ranMs = 0.0;
};

// A kind of work since the start: how often, and its ms in all.
struct PresentWork {
    uint64_t count = 0;
    double ms = 0.0;
};

// What a renderer tells of its presents; the console renderers answer the empty record.
struct PresentStats {
    int32_t refreshHz = 0;         // 0 when the swap chain gives none
    std::string lostReason;        // the name of the device's failure; empty while the device is not lost
    uint64_t longWaitRuns = 0;     // three-second runs of waits that ran out
    uint64_t waitsRanOut = 0;      // presents whose own wait for room ran out
    uint64_t lastPresentCount = 0; // the swap chain's count of its presents; 0 when it gives none
    // The swap chain's frame statistics were read: the two counts and refreshMs below.
    bool statisticsValid = false;
    uint64_t presentCount = 0; // the swap chain's own counts, compared by the present log
    uint64_t refreshCount = 0;
    double gpuMs = -1.0;     // the GPU's time for the frame; -1 when the backend times none
    double refreshMs = -1.0; // when the refresh of refreshCount came, in ms; -1 unknown
    // The frame's phases in ms: build, textures, draw, scan-out, present, waiting for the GPU.
    double phaseMs[6] = {};
    PresentDrawStep drawSteps[16] = {};
    // Since the start: pipelines, model assets and paints made on the frame's thread; waits
    // for the GPU, textures made and resources let go in the device's layer.
    PresentWork work[6] = {};
};

struct PresentCaps {
    int32_t maxSyncInterval = 0; // 0 without a swap chain
    bool waitable = false;       // the swap chain has a frame-latency object
    bool lowLatency = false;
    bool lendable = false; // its frames may be presented by another thread
};

} // namespace qv
