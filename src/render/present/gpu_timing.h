#pragma once

// The GPU timing ledger: how long the GPU spends on each part of a frame. The backend
// opens a frame, brackets its passes with fixed spans, may drop named probes between
// them and closes the frame; the timestamps come back a few frames later through the
// backend's GpuClock, are read without stalling the frame, and are summed into totals.

#include "render/present/gpu_clock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class GpuTiming {
public:
    static constexpr uint32_t kSpans = 26;
    static constexpr uint32_t kSlots = GpuClock::kSlots;
    static constexpr uint32_t kPoints = GpuClock::kPoints;
    static constexpr uint32_t kProbes = 256;
    // Points of a slot: span s begins at 2s and ends at 2s + 1; probe n stamps kFirstProbePoint + n.
    static constexpr uint32_t kFirstProbePoint = 2 * kSpans;
    static_assert(kFirstProbePoint + kProbes <= kPoints, "every probe has a point of the clock's slot");

    enum class Span : uint32_t {
        Scene,
        LayerPlane,
        SunChain,
        Shafts,
        Composite,
        Atmosphere,
        Terrain,
        TerrainShadows,
        TerrainFoliage,
        ForestDepth,
        TerrainCull,
        CanopyBake,
        CityBuildings,
        CityStructures,
        CityTraffic,
        CityDepth,
        WaterWaves,
        HudOverlay,
        HostInterface,
        Meter,
        SceneDepth,
        Models,
        Smoke,
        WorldScale,
        Upscaler,
        Inset,
    };

    // One frame's record.
    struct Slot {
        std::array<bool, kSpans> began{};
        std::array<bool, kSpans> ended{}; // ended after being begun
        // When the span was (last) begun, another span of the frame was open.
        std::array<bool, kSpans> nested{};
        std::array<double, kPoints> times{}; // ms as the clock reads them; 0 for a point not stamped
        std::array<std::string, kProbes> probeLabels;
        uint32_t probeCount = 0;
        bool over = false; // a probe was refused because kProbes were taken
    };

    // One probe label's time over the counted frames; each probe owns the time since the
    // probe before it in its frame.
    struct ProbeTotal {
        uint32_t order = 0; // 1 for the first label ever seen
        std::string label;
        double ms = 0.0;
        uint64_t frames = 0;    // probe frames in which the label got time
        uint64_t lastFrame = 0; // the probe frames count when it last got time
    };

    // The label the report prints for a span.
    static const char* spanLabel(Span span);

    // The backend's clock, not owned; the ledger does nothing without a working one.
    void setClock(GpuClock* clock) { clock_ = clock; }
    GpuClock* clock() const { return clock_; }

    // Opens the next frame's slot, first reading what has finished (and waiting for the
    // oldest frame when all slots are outstanding).
    void beginFrame();
    // Closes the open frame; it is then issued and waits in its slot to be read.
    void endFrame();
    void beginSpan(Span span);
    void endSpan(Span span);
    // A named timestamp at this point of the GPU's work, while probes are on.
    void probe(const std::string& label);
    // Reads the finished slots in order; with wait it blocks until each one is ready.
    void readBack(bool wait);
    // Adds one read slot to the totals; beginFrame and readBack call it for each frame
    // from the first frame to count on.
    void accumulate(const Slot& slot, bool valid);
    // Clears the totals; the frame being drawn and every frame before it are read but not counted.
    void reset();
    void setProbes(bool on) { probesOn_ = on; }
    // With a working clock, reads every finished frame, waiting for each; else nothing.
    void settle();
    // "gpu, ms per frame over N frames: ..." with every span's mean, worst and the frames it
    // was measured in ("NAME not measured" for a span no counted frame began and ended), and
    // the probes' lines when probes were counted, after the indent; empty without a working
    // clock or a frame read back.
    std::string report(const std::string& indent) const;

    bool probesOn() const { return probesOn_; }
    bool frameOpen() const { return frameOpen_; }
    uint32_t currentSlot() const { return current_; }
    const Slot& slot(uint32_t index) const { return slots_[index]; }

    uint64_t framesIssued() const { return framesIssued_; }
    uint64_t framesRead() const { return framesRead_; }
    uint64_t framesCounted() const { return framesCounted_; }
    uint64_t framesLost() const { return framesLost_; }
    uint64_t firstFrameToCount() const { return firstToCount_; }
    double topLevelMs() const { return topLevelMs_; }
    double lastFrameMs() const { return lastFrameMs_; } // -1.0 until a frame is counted
    const std::vector<ProbeTotal>& probeTotals() const { return probeTotals_; }
    uint64_t probeFrames() const { return probeFrames_; }
    uint64_t overFrames() const { return overFrames_; }
    double spanMs(Span span) const { return spanMs_[index(span)]; }
    double spanWorstMs(Span span) const { return spanWorstMs_[index(span)]; }
    // The counted frames that began and ended the span.
    uint64_t spanFrames(Span span) const { return spanFrames_[index(span)]; }

private:
    static uint32_t index(Span span) { return static_cast<uint32_t>(span); }
    // Reads the oldest unread slot; false when it is not ready.
    bool readOldest(bool wait);

    GpuClock* clock_ = nullptr;
    std::array<Slot, kSlots> slots_;
    uint64_t framesIssued_ = 0;
    uint64_t framesRead_ = 0;
    uint64_t framesCounted_ = 0;
    uint64_t framesLost_ = 0;
    uint64_t firstToCount_ = 0;
    uint32_t current_ = 0;
    bool frameOpen_ = false;
    bool probesOn_ = false;
    double topLevelMs_ = 0.0;
    double lastFrameMs_ = -1.0;
    std::vector<ProbeTotal> probeTotals_;
    uint64_t probeFrames_ = 0;
    uint64_t overFrames_ = 0;
    std::array<double, kSpans> spanMs_{};
    std::array<double, kSpans> spanWorstMs_{};
    std::array<uint64_t, kSpans> spanFrames_{};
};

} // namespace qv
