#pragma once
// The radiance cache's frame set-up: whether the cache serves this frame (and, when not,
// the first reason in words), when it is emptied and why, and its constants in the model
// frame block. Its buffers and the frame's heap are the device's, reached through an
// interface, so the decisions stand apart from the dispatches.

#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The cache's settings as the model frame carries them.
struct RadianceCacheSettings {
    bool on = true;          // debug.rt_cache not "off"
    bool beyondFirst = true; // debug.rt_cache not "first"
    float scale = 25.0f;     // debug.rt_cache_scale
    float leastRay = 1.7320508f;
    float moverRay = 8.0f;
    uint32_t fill = 0; // debug.rt_cache_fill: 0 mean, 1 view, 2 floor
    uint32_t view = 0; // debug.rt_cache_view: 0 off to 4 ends
};

// What the frame gives the set-up.
struct RadianceCacheFrame {
    bool lightEachPixel = false; // the light at each pixel by ray is on
    bool pathTracer = false;
    bool atomics64 = false; // 64-bit atomics on what the descriptor heap names
    // The programs reach the cache's lists through the descriptor heap (DXIL); the other
    // form binds them by register and adds to them in 32-bit words.
    bool heap = true;
    bool programs = false; // the update program of its user and csSharcResolve
    uint64_t frameNumber = 0;
    std::array<double, 3> camera{}; // world units
    // The path tracer's switches that change what fills the cache.
    bool matte = false;
    bool noSun = false;
    bool noSky = false;
};

// The device's side: the three buffers, their emptying and their views in the frame's heap.
class RadianceCacheDevice {
public:
    virtual ~RadianceCacheDevice() = default;
    virtual bool buffersExist() const = 0;
    [[nodiscard]] virtual bool makeBuffers(std::string& reason) = 0;
    virtual void clearBuffers() = 0;
    // The first of the three views' places in the frame's heap (the counts' view fourth when
    // asked); false when there is no room.
    [[nodiscard]] virtual bool viewTable(uint32_t& index, bool withCounts) = 0;
    // The counts the path tracer adds to: a 64-byte raw buffer with an unordered view and two
    // host buffers (64 bytes and the hash entries' 16 MiB).
    virtual bool countsExist() const = 0;
    [[nodiscard]] virtual bool makeCounts(std::string& reason) = 0;
    // Zeroed and made ready for unordered access.
    virtual void clearCounts() = 0;
    // The counts and the hash entries copied to the host buffers; the fence value after
    // which they can be read.
    virtual uint64_t copyCounts() = 0;
};

class D3D12RadianceCache {
public:
    static constexpr uint32_t kCapacity = 2097152;

    void prepare(const RadianceCacheSettings& settings, const RadianceCacheFrame& frame, RadianceCacheDevice& device,
                 ModelFrame& block);
    // An update ran this frame.
    void countUpdate(uint64_t frameNumber);
    // renderer info cache reset.
    void askReset() { resetAsked_ = true; }
    // The report asks for the counts: made and cleared at the next prepare while the path
    // tracer is on, copied to the host at the one after.
    void askCounts() { countsAsked_ = true; }
    bool countsAsked() const { return countsAsked_; }
    // The copied counts were read: the next counts line is the one formatted from them.
    void countsRead() { countsCopied_ = false; }
    // Counted in a frame, not yet read back.
    bool countsPending() const { return countsToCopy_ || countsCopied_; }
    // The copied counts can be read once the GPU has passed the copy.
    bool countsReadable(uint64_t completed) const { return countsCopied_ && completed >= countsFence_; }
    const std::string& countsFailure() const { return countsFailure_; }

    bool on() const { return on_; }
    const std::string& reason() const { return reason_; }
    uint64_t resets() const { return resets_; }
    const std::string& lastReset() const { return lastReset_; }
    uint64_t updatesSinceReset() const { return updatesSinceReset_; }
    // The cells are the distance from the eye over this.
    float cellScale() const { return cellScale_; }
    // The cells a moving body's first hit needs before the cache is asked.
    float moverCells() const { return moverCells_; }

private:
    bool on_ = false;
    float cellScale_ = RadianceCacheSettings{}.scale;
    float moverCells_ = RadianceCacheSettings{}.moverRay;
    std::string reason_ = "not asked";
    uint64_t key_ = 0;
    bool keyKnown_ = false;
    bool resetAsked_ = false;
    uint64_t updatesSinceReset_ = 0;
    uint64_t lastUpdateFrame_ = 0;
    uint64_t resets_ = 0;
    std::string lastReset_;
    std::array<double, 3> lastCamera_{};
    bool cameraKnown_ = false;
    bool countsAsked_ = false;
    bool countsToCopy_ = false;
    bool countsCopied_ = false;
    uint64_t countsFence_ = 0;
    std::string countsFailure_;
};

} // namespace qv
