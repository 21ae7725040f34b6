#pragma once
// ReSTIR DI's context as the frame's lights use it (RTXDI 3.1, a vendor library treated as
// a platform): made for a render size, asked for its reservoir layout, given the frame
// index, and read and written for its fused spatiotemporal resampling parameters. Only
// these operations are relied on; a build without the library has no maker.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

struct RtxdiReservoirLayout {
    uint32_t blockRowPitch = 0;
    uint32_t arrayPitch = 0; // reservoirs an array
};

// RTXDI_DISpatioTemporalResamplingParameters, in its field order; the defaults are its own.
struct RtxdiResampling {
    float depthThreshold = 0.1f;
    float normalThreshold = 0.5f;
    uint32_t biasCorrectionMode = 3;
    uint32_t maxHistoryLength = 20;
    uint32_t enablePermutationSampling = 0;
    uint32_t uniformRandomNumber = 0;
    uint32_t enableVisibilityShortcut = 0;
    uint32_t numSamples = 1;
    uint32_t numDisocclusionBoostSamples = 8;
    float samplingRadius = 32.0f;
    uint32_t enableMaterialSimilarityTest = 1;
    uint32_t discountNaiveSamples = 1;
};

struct RtxdiRuntime {
    uint32_t neighborOffsetMask = 0;
    uint32_t activeCheckerboardField = 0;
    uint32_t frameIndex = 0;
};

class RtxdiContext {
public:
    virtual ~RtxdiContext() = default;
    virtual RtxdiReservoirLayout reservoirLayout() const = 0;
    virtual void setFrameIndex(uint32_t index) = 0;
    virtual RtxdiResampling resampling() const = 0;
    virtual void setResampling(const RtxdiResampling& parameters) = 0;
    virtual RtxdiRuntime runtime() const = 0;
};

// The library's two entries: a context for the neighbour offset count, the render size and
// the checkerboard off, set to fused spatiotemporal resampling (none when it will not make
// one); and its neighbour-offset pattern of count pairs of signed bytes.
struct RtxdiLibrary {
    std::function<std::unique_ptr<RtxdiContext>(uint32_t offsets, uint32_t width, uint32_t height)> makeContext;
    std::function<std::vector<int8_t>(uint32_t count)> neighborOffsets;
};

} // namespace qv
