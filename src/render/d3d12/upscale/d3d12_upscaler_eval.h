#pragma once
// One DLSS evaluation of the world's resolve: the checks that the frame has what DLSS
// needs, DLSS's output texture kept at the output size, the request filled (rectangles,
// jitter, reset, quality and preset, exposure, Ray Reconstruction's guides and colour cap),
// the Streamline link's exchange, and the output placed into the destination. The passes
// around it (noise, cap, give, placing) are the renderer's, reached through an interface.

#include "platform/streamline.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
class StreamlineLink;

struct UpscalerSettings {
    bool evaluate = true;          // debug.dlss_evaluate
    int32_t jitterSign = 1;        // debug.dlss_jitter_sign: negative negates the jitter
    bool exposureMeter = false;    // debug.dlss_exposure "meter"
    float exposureScale = 1.0f;    // debug.dlss_exposure_scale, at most 1024
    std::string model = "dlss4.5"; // renderer.dlss_model
    float rrNoise = 0.0f;          // debug.rr_noise
    float rrCeiling = 32.0f;       // debug.rr_ceiling: 0 or less none
    bool rrPreExposure = false;    // debug.rr_pre_exposure
};

// What the frame gives the evaluation.
struct UpscalerFrame {
    uint64_t serial = 0;
    uint64_t depthSerial = 0;  // the frame whose depth was resolved
    uint64_t motionSerial = 0; // the frame whose motion was drawn
    int32_t depthKind = 0;     // 0 the renderer's own depth plane, 1 and 2 the two others
    D3D12Texture* colour = nullptr;
    D3D12Texture* depth = nullptr;
    D3D12Texture* motion = nullptr;
    std::array<float, 2> jitter{};
    bool historyValid = false;
    bool exposureInput = false;
    bool upscaling = true;
    bool rayReconstruction = false;
    float exposure = 1.0f;
    bool hdr = true;
    plat::sl::Matrix viewToClip{};
    plat::sl::Matrix clipToView{};
    plat::sl::Matrix clipToPrevClip{};
    plat::sl::Matrix prevClipToClip{};
    plat::sl::Camera camera;
    bool guides = false;
    std::array<D3D12Texture*, 4> guideTextures{};
    bool identityCamera = false; // debug.rr_pose "identity"
    bool keptOverPart = false;   // Ray Reconstruction's over light is carried
    uint32_t frameIndex = 0;
};

// The renderer's passes around DLSS.
class UpscalerPasses {
public:
    virtual ~UpscalerPasses() = default;
    virtual void noise(D3D12Texture& colour, const D3D12_RECT& rect, float amount) = 0;
    // The capped colour, or none when the cap could not run.
    virtual D3D12Texture* cap(D3D12Texture& colour, const D3D12_RECT& rect, float ceiling) = 0;
    virtual void clearCap() = 0;
    virtual void give(D3D12Texture& destination, const D3D12_RECT& destinationRect, const D3D12_RECT& sourceRect,
                      D3D12Texture& output, float ceiling) = 0;
    virtual void place(D3D12Texture& destination, const D3D12_RECT& destinationRect, D3D12Texture& output,
                       bool rayReconstruction) = 0;
    virtual void rebindHeaps() = 0;
};

class D3D12UpscalerEval {
public:
    // True when DLSS's output was placed into the destination; false with the note set.
    [[nodiscard]] bool evaluateUpscaler(D3D12Gpu& gpu, StreamlineLink& link, UpscalerPasses& passes,
                                        const UpscalerSettings& settings, const UpscalerFrame& frame,
                                        D3D12Texture& destination, const D3D12_RECT& destinationRect,
                                        const D3D12_RECT& sourceRect);

    const std::string& note() const { return note_; }
    uint64_t evaluations() const { return evaluations_; }
    const D3D12Texture& output() const { return output_; }
    D3D12Texture& output() { return output_; }
    // Evaluations that did not place DLSS's output, the world carried without it.
    uint64_t fallbacks() const { return fallbacks_; }
    const D3D12Texture& exposureTexture() const { return exposure_; }

private:
    [[nodiscard]] bool fail(std::string note);

    D3D12Texture output_;
    D3D12Texture exposure_;
    std::string note_;
    uint64_t evaluations_ = 0;
    uint64_t fallbacks_ = 0;
};

} // namespace qv
