#pragma once
// One frame's request to DLSS (Super Resolution, or Ray Reconstruction when the frame carries
// its guides) as the world's resolve fills it, and the quality and preset the request takes
// from the render scale and renderer.dlss_model.

#include "platform/streamline.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct D3D12Texture;

struct DlssInputs {
    D3D12Texture* colourIn = nullptr;
    D3D12Texture* depth = nullptr;
    D3D12Texture* motion = nullptr;
    D3D12Texture* colourOut = nullptr;
    uint32_t renderLeft = 0;
    uint32_t renderTop = 0;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    std::array<float, 2> jitter{}; // pixels, with debug.dlss_jitter_sign's sign applied
    bool hdrColour = false;
    bool autoExposure = false;
    D3D12Texture* exposure = nullptr; // 1×1; may be absent
    bool rayReconstructionWanted = false;
    float preExposure = 0.0f; // 0: none
    // Diffuse albedo, specular albedo, normal and roughness, specular hit distance.
    std::array<D3D12Texture*, 4> guides{};
    bool identityCamera = false;
    bool reset = false;
    uint8_t quality = 0; // 0 DLAA, 1 Quality, 2 Balanced, 3 Performance, 4 Ultra Performance
    char preset = 0;     // 0: the runtime's own
    plat::sl::Matrix viewToClip{};
    plat::sl::Matrix clipToView{};
    plat::sl::Matrix clipToPrevClip{};
    plat::sl::Matrix prevClipToClip{};
    plat::sl::Camera camera;
    uint32_t frameIndex = 0;
};

// The quality index of a render scale (the source size over the output size).
uint8_t dlssQualityOf(double renderScale);
// The preset letter of renderer.dlss_model's word (any case) at a quality, 0 for the
// runtime's own; a word it does not know is taken as "dlss4.5" and known is false.
char dlssPresetOf(const std::string& word, uint8_t quality, bool* known = nullptr);

} // namespace qv
