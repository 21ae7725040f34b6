#pragma once
// The bridge between the frame's lights and ReSTIR DI, once a frame: the lamp-shadow mode
// in force, the lights' keys rolled from frame to frame, the map between this frame's
// light numbers and the last frame's with the last frame's rows (t70, t69), the context
// and its reservoirs for the render size, and the RTXDI rows of the model frame block.

#include "render/d3d12/lights/d3d12_frame_light_keys.h"
#include "render/d3d12/lights/d3d12_frame_light_texts.h"
#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"
#include "render/model_pass/model_frame.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

inline constexpr uint32_t kLightRows = 7;
inline constexpr uint32_t kRtxdiOffsets = 8192;

// What the frame gives the ring.
struct FrameLightFrame {
    std::span<const FrameLightEntry> lights;
    std::span<const float> lightRows; // the grid's rows, kLightRows float4 a light
    bool gridExists = false;          // the lights' grid was staged this frame
    bool raysOn = false;              // mfRt.x above 0
    bool pathTracer = false;
    bool pathPermute = false;    // the path tracer's lamps by "permute"
    bool lightEachPixel = false; // the light at each pixel by ray this frame
    bool lampProgram = false;    // psLampRt made
    LampShadowMode asked = LampShadowMode::Strongest;
    uint32_t biasCorrection = 3; // debug.rtxdi_bias, held to 3
    uint32_t width = 0;
    uint32_t height = 0;
    bool historyUsable = false;
};

// The device's side: the reservoirs (24-byte elements, an unordered view), the
// neighbour-offset buffer (131072 bytes of float4), the reservoirs' view in the frame's
// heap, and the two arrays staged in the frame's ring.
class FrameLightDevice {
public:
    virtual ~FrameLightDevice() = default;
    [[nodiscard]] virtual bool makeReservoirs(uint64_t bytes, std::string& reason) = 0;
    virtual void dropReservoirs() = 0;
    virtual bool offsetsExist() const = 0;
    [[nodiscard]] virtual bool makeOffsets(std::string& reason) = 0;
    [[nodiscard]] virtual bool writeOffsets(const std::vector<float>& entries) = 0;
    [[nodiscard]] virtual bool reservoirView(uint32_t& heapIndex) = 0;
    [[nodiscard]] virtual bool stageLights(const std::vector<float>& lampMap, const std::vector<float>& keptRows) = 0;
};

// The pattern's signed bytes as float4 entries (x/127, y/127, 0, 0), held to -1 below.
std::vector<float> neighborOffsetEntries(const std::vector<int8_t>& pattern);

class FrameLightRing {
public:
    void fill(const FrameLightFrame& frame, const RtxdiLibrary& library, FrameLightDevice& device, ModelFrame& block);
    // A user of the reservoirs wrote the output array: it becomes the input, and the next
    // frame may reuse it.
    void noteReservoirsWritten();
    // The lamps' shadows by ReSTIR DI did not draw this frame: the strongest lamps shadow
    // them instead, in the block's copy of the mode too.
    void standDown(ModelFrame& block);

    LampShadowMode inForce() const { return inForce_; }
    const std::string& reason() const { return reason_; }
    bool lightsStaged() const { return lightsStaged_; }
    uint32_t inputArray() const { return inputArray_; }
    const std::vector<FrameLightKey>& keys() const { return keys_; }
    const std::vector<float>& lampMapEntries() const { return lampMap_; }
    const std::vector<float>& keptRows() const { return keptRows_; }
    bool hasContext() const { return context_ != nullptr; }
    LampShadowFacts facts(LampShadowMode asked, uint32_t bias) const;

private:
    [[nodiscard]] bool drawRestirDi(const FrameLightFrame& frame, const RtxdiLibrary& library,
                                    FrameLightDevice& device);

    LampShadowMode inForce_ = LampShadowMode::Strongest;
    std::vector<FrameLightKey> keys_;
    std::vector<FrameLightKey> previousKeys_;
    std::vector<float> keptRows_;
    std::vector<float> lampMap_;
    std::unique_ptr<RtxdiContext> context_;
    uint32_t contextWidth_ = 0;
    uint32_t contextHeight_ = 0;
    uint64_t reservoirBytes_ = 0;
    uint32_t heapIndex_ = 0;
    uint32_t inputArray_ = 0;
    uint32_t frameCounter_ = 0;
    bool reservoirsHoldFrame_ = false;
    bool heldFrame_ = false; // this frame's reservoirs hold the last frame's
    bool lightsStaged_ = false;
    uint64_t restirFrames_ = 0;
    std::string reason_ = "not asked";
};

} // namespace qv
