#pragma once
// The path tracer's gate, once a frame before any model pass draws: whether the path
// tracer runs (and, when not, the first reason in words), the path flags word that steers
// its programs, whether three pixels of four are traced, and the still view's running
// mean, which goes on while nothing in the picture moved and starts again, with the reason
// in words, when something did.

#include "render/d3d12/rays/d3d12_path_flags.h"
#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

// The path settings as the model frame carries them (copied from the settings).
struct PathSettings {
    bool asked = false;      // renderer.path_tracing
    bool rayTracing = false; // renderer.ray_tracing
    bool advancedMode = false;
    bool accumulate = false; // debug.pt_accumulate
    int32_t bounces = 3;     // debug.pt_bounces, 0 to 12
    bool matte = false;
    bool mis = true;
    PathLampMode lamps = PathLampMode::Auto;
    bool firefly = true;
    bool subsample = false;
    bool noSun = false; // debug.pt_daylight "sky" or "none"
    bool noSky = false; // debug.pt_daylight "sun" or "none"
    bool moverShade = false;
    bool cones = true;
    bool mirrors = true;
    uint8_t hitView = 0;  // debug.pt_hit_view, 0 to 7
    uint8_t programs = 0; // debug.pt_programs: 0 auto, 1 plain, 2 full
    bool emitters = true;
    int32_t msaa = 1;      // modern.msaa
    int32_t cacheView = 0; // debug.rt_cache_view
    bool cache = false;    // the radiance cache's setting

    bool pathOn() const { return asked && rayTracing && advancedMode; }
};

// The words of debug.pt_lamps and debug.pt_hit_view; an unknown word is the default.
PathLampMode pathLampModeOf(const std::string& word);
uint8_t pathHitViewOf(const std::string& word);

// One of the frame's draw records as the running mean's key reads it: the object's key,
// its placement, its four per-draw lists and the words and bytes that choose its look.
struct PathDrawRecord {
    uint64_t key = 0;
    std::array<float, 16> placement{};
    std::array<std::span<const uint8_t>, 4> lists{};
    std::array<uint32_t, 3> lookWords{};
    std::array<uint8_t, 4> lookBytes{};
};

// What the gate reads of the device, the programs and the frame.
struct PathGateFrame {
    bool dxil = false;
    bool inlineRays = false;   // ray tracing tier 1.1 or above
    bool softwareRays = false; // the programs walk the frame's tree of the placed models' triangles
    bool advancedWorld = false;
    bool opaqueLitByFrame = false; // some opaque model call is shaded by the frame's light
    int32_t samples = 1;
    bool programs = false; // psModelPt, csPath, psPathComposite and csPathFirst were made
    std::string programsFailure;
    bool subPrograms = false;   // csPathFirstSub and csPathSub
    bool moverPrograms = false; // csMoverShade and csMoverShadeHold
    bool topLevelWithTable = false;
    std::array<float, 4> viewport{}; // x, y, width, height
    std::array<int32_t, 4> scissor{};
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    bool typedUavLoads = false; // R32G32B32A32_FLOAT typed unordered-access loads
    bool rayReconstruction = false;
    bool lightGrid = false;
    uint32_t gridEmitters = 0;
    uint32_t movingBodies = 0;
    bool pathLight = false; // the path light target exists, at this size
    uint32_t pathLightWidth = 0;
    uint32_t pathLightHeight = 0;
    std::span<const PathDrawRecord> draws{};
    std::span<const float> lightRows{}; // the frame's light rows, when the grid exists
    std::array<uint32_t, 6> placementWords{};
};

// The frame block with the words that change every frame without moving the picture zeroed.
ModelFrame maskFrameBlock(const ModelFrame& block);
// The running mean's view key: the masked block, the frame's placement words, its
// viewport and scissor and the models-and-lights key H.
uint64_t pathViewKey(const ModelFrame& masked, const PathGateFrame& frame, uint64_t modelsAndLights);
// The models-and-lights key H over the frame's first 127 draw records and its light rows.
uint64_t pathModelsKey(const PathGateFrame& frame);
// The name of the block's 32-bit word i, such as "lens[2]", or "float i" past every run.
std::string frameBlockFieldName(uint32_t word);
// Empty when three pixels of four are traced; else why every pixel is.
std::string subsampleText(bool asked, bool rayReconstruction, bool plainRisLamps, bool accumulating, bool subMade);

// What chooses the plain path programs beside the flags word.
struct PlainPathAsk {
    bool worldInTopLevel = false;
    uint8_t programs = 0; // debug.pt_programs
    bool cacheFillMean = false;
    bool cacheStudyOff = true;
    bool cacheCounts = false;
};
bool plainPathWanted(const PlainPathAsk& ask, uint32_t flags, const ModelFrame& block);

class PathTracerGate {
public:
    void gate(const PathSettings& settings, const PathGateFrame& frame, ModelFrame& block);
    // A frame of the path passes succeeded while accumulating.
    void countMeanFrame() { ++framesInMean_; }
    // A later failure of the path passes replaces the gate's reason with its short text.
    void setReason(std::string reason) { reason_ = std::move(reason); }
    void setFlags(uint32_t flags) { flags_ = flags; }

    const std::string& reason() const { return reason_; }
    bool on() const { return on_; }
    uint32_t flags() const { return flags_; }
    const std::string& samplesText() const { return samplesText_; }
    const std::string& subsample() const { return subsample_; }
    bool accumulating() const { return accumulating_; }
    const std::string& notAccumulatingText() const { return notAccumulating_; }
    PathLampMode lampMode() const { return lampMode_; }
    bool rayReconstruction() const { return rayReconstruction_; }
    bool studyView() const { return studyView_; }
    uint8_t programChoice() const { return programChoice_; }
    uint64_t framesInMean() const { return framesInMean_; }
    uint64_t restarts() const { return restarts_; }
    const std::string& lastRestart() const { return lastRestart_; }

private:
    std::string firstReason(const PathSettings& settings, const PathGateFrame& frame) const;
    void accumulate(const PathGateFrame& frame, ModelFrame& block);

    std::string reason_ = "off (renderer.path_tracing)";
    bool on_ = false;
    uint32_t flags_ = 0;
    std::string samplesText_;
    std::string subsample_;
    bool accumulating_ = false;
    std::string notAccumulating_;
    PathLampMode lampMode_ = PathLampMode::Ris;
    bool rayReconstruction_ = false;
    bool studyView_ = false;
    uint8_t programChoice_ = 0;
    uint64_t lastModels_ = 0;
    uint64_t lastView_ = 0;
    ModelFrame lastMasked_{};
    uint64_t framesInMean_ = 0;
    uint64_t restarts_ = 0;
    std::string lastRestart_;
};

} // namespace qv
