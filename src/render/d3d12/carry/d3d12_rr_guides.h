#pragma once
// Ray Reconstruction's four guide targets (diffuse albedo, specular albedo, normal and
// roughness, the first specular bounce's hit distance) and the per-frame choice of whether
// the frame makes them and whether the model passes write their own, with its report line.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;

// What decides the frame's guides.
struct RrGuideAsk {
    bool rayReconstruction = false; // renderer.dlss_rr
    bool rrReady = false;
    bool upscalerDlss = false; // renderer.upscaler "dlss"
    bool dlssReady = false;
    bool modernWorld = false;
    bool linearHdrWorld = false; // the world drawn as linear radiance into the HDR world
    bool evaluate = true;        // debug.dlss_evaluate
    bool constantGuides = false; // debug.rr_guides "constant"
    bool rtReflections = false;
    bool glossy = true;           // debug.rr_glossy
    float glossyRoughness = 0.6f; // debug.rr_glossy_roughness
    bool rtShadows = false;
    uint32_t shadowRays = 2;    // debug.rr_shadow_rays
    bool guidePrograms = false; // the model passes have their guide programs
    uint32_t width = 0;
    uint32_t height = 0;
};

class D3D12RrGuides {
public:
    // Once a frame before the world's passes.
    void prepare(D3D12Gpu& gpu, const RrGuideAsk& ask);
    // The four targets bound for the frame's draws while made, and the picture's draws
    // given the programs' twins that write them while the passes' own are on; nothing
    // bound otherwise. The draws guided from here on are counted from the state's commits.
    void bind(D3D12DrawState& state, D3D12Texture* picture);
    // The four targets at the size, kept while the size holds, cleared to their values.
    [[nodiscard]] bool makeGuideTargets(D3D12Gpu& gpu, uint32_t width, uint32_t height);
    // The report's line, with the draws guided in the last frame.
    std::string describe(uint64_t drawsGuided) const;

    bool made() const { return made_; }
    bool ownGuides() const { return own_; }
    bool glossyByRay() const { return glossyByRay_; }
    float glossyLimit() const { return glossyLimit_; }
    uint32_t shadowRays() const { return shadowRays_; }
    const std::string& upscalerText() const { return upscalerText_; }
    std::array<D3D12Texture, 4>& targets() { return targets_; }
    // The draw state's guided commits when the frame bound the guides.
    uint64_t commitsAtBind() const { return commitsAtBind_; }
    // Filled by the passes for the report.
    std::array<bool, 8> twinned{};
    std::string modelsPlain;
    std::string constantReason;
    uint32_t jitterPhases = 0;

private:
    void release();

    std::array<D3D12Texture, 4> targets_;
    bool made_ = false;
    bool own_ = false;
    bool glossyByRay_ = false;
    bool rtReflections_ = false;
    float glossyLimit_ = 0.6f;
    uint32_t shadowRays_ = 0;
    uint64_t commitsAtBind_ = 0;
    std::string upscalerText_;
};

} // namespace qv
