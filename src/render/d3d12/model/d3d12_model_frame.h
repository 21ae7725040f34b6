#pragma once
// What the model pass is told about the view it draws into for one run: the targets, how
// the console's shown rectangle lands on them, the placed models and the frame's two world
// flags. Filled by the renderer each run and read only by the pass.

#include "render/d3d12/lights/d3d12_lights_door.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/shadow_slice_fit.h"
#include "render/pass_prep/water_constants.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

class GpuTiming;
struct D3D12Texture;
struct RtSceneFrame;
struct StageInset;
struct Streak;
struct TrailRecord;
struct GridLamp;
struct LampTable;
struct ModelLighting;
struct ModelStudio;

struct D3D12ModelFrame;

// Where an inset's run clears its depth: its viewport, cut to its scissor when it has one
// (left, top, right, bottom), so that the world's depth outside the inset is kept.
std::array<int32_t, 4> insetDepthArea(const D3D12ModelFrame& frame);

struct D3D12ModelFrame {
    std::array<float, 2> displaySize{1024.0f, 512.0f};
    std::array<float, 2> displayOrigin{};
    std::array<float, 4> viewport{};  // x, y, width, height in target pixels
    std::array<int32_t, 4> scissor{}; // left, top, right, bottom
    int32_t samples = 1;
    int32_t shadowTaps = 64;              // the self-shadow filter's taps a pixel
    uint32_t shadowSide = kShadowMapSide; // the self-shadow slices' side in texels
    float mipBias = 0.0f;
    // The frame draws the stage's sky and sun through the atmosphere when both are set.
    std::array<bool, 2> worldFlags{};
    const ModelLighting* look = nullptr;          // the frame's look; none: the defaults
    std::shared_ptr<const ModelLighting> ownLook; // the copy look points at, when the frame holds one
    std::array<float, 2> jitter{};                // target pixels, while the upscaled world is jittered
    // How far right and down of the models' pixels the ground's passes draw, in target pixels:
    // the console draws' coverage shift, which they keep so that the ground meets the title's.
    float groundShift = 0.0f;
    uint8_t backdropKind = 0; // the lighting chosen: 0 the stage's sky, else the studio or furnace
    ModelRayAsks rays;
    bool inlineRays = false;   // DXIL programs with inline ray queries (tier 1.1)
    bool softwareRays = false; // no inline ray queries: the programs walk the frame's SoftRayTree
    PathSettings path;         // the path tracer's settings
    // The camera: its rotation row by row (the third row looks forward), its eye in world
    // units, the lens H and the screen offset (console pixels), and the ground scale.
    std::array<float, 9> cameraRotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 3> eye{};
    float lensH = 0.0f;
    std::array<float, 2> screenOffset{};
    float metresPerUnit = 0.0f; // 0: none
    // The water vectors of the placed models that meet the water (all zero while none does).
    ModelWaterBlock water{};
    // The lighting: the frame's exposure and the sky's (0: none), the record's second flag,
    // the sun's direction (toward it), the stage's environment as nine coefficients a colour
    // when it carries them, and the albedo of the ground under them (0: none given).
    float exposure = 0.0f;
    float skyExposure = 0.0f;
    bool lightingSecond = false;
    std::array<double, 3> sunDirection{0.0, -1.0, 0.0};
    bool hasEnvironment = false;
    std::array<std::array<float, 9>, 3> environment{};
    float groundAlbedo = 0.0f;
    // The lamps: whether the frame's models want them, the modern world's lamps with their
    // light tables, the beam table (1092 floats: 21 rows of 13 float4) and its angle in
    // degrees (negative: no lean), and debug.lamp_reach_m.
    bool lampsWanted = false;
    // The placed models' emitters join the lamps (the path tracer with debug.pt_emitters,
    // lamps sampled by ris), each at least debug.pt_emitter_least bright.
    bool emittersWanted = false;
    float emitterLeast = 0.0f;
    std::span<const GridLamp> lamps;
    std::span<const LampTable* const> lampTables;
    std::span<const float> beamTable;
    float beamAngle = -1.0f;
    float lampReachMetres = 0.0f;
    std::span<const ModelExhaust> exhausts;    // of the first 127 placed models
    RtSceneFrame* rtScene = nullptr;           // what the frame's top level is built from; none: not built
    std::shared_ptr<RtSceneFrame> ownScene;    // the scene rtScene points at, when the frame holds one
    const D3D12Texture* forestLevel = nullptr; // the near forest's top level while it is in the rays
    WorldRayHandOver world;                    // the world's share of the rays
    // The effects: the smoke's puffs and ribbon pieces (from the world's origin), the flames
    // (three float4: position from the eye and radius, axis and length, colour and
    // intensity), the title's streaks, and the console atlas they sample (RGBA8).
    const std::vector<TrailRecord>* puffs = nullptr;
    const std::vector<TrailRecord>* ribbons = nullptr;
    std::array<double, 3> origin{};
    std::span<const std::array<std::array<float, 4>, 3>> flames;
    const std::vector<Streak>* streaks = nullptr;
    std::span<const uint8_t> atlas;
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    uint64_t atlasSerial = 0;
    uint64_t skyKey = 0;   // the sky's, which the environment follows while the studio lights
    uint64_t worldKey = 0; // the world's state, which it follows while the world lights
    const std::vector<PlacedModelView>* placedModels = nullptr;
    // An inset's own choice of the placed models it shows (empty: all of them).
    std::vector<uint8_t> shown;
    // The inset this run draws (none: the world's view), its number among the title's insets
    // and whether it shows a mirror's image; whether the models draw their motion vectors.
    const StageInset* inset = nullptr;
    int32_t insetNumber = -1;
    bool insetMirror = false;
    bool motionVectors = false;
    D3D12Texture* picture = nullptr;
    D3D12Texture* secondTarget = nullptr;
    D3D12Texture* depth = nullptr;
    bool hasDepth = false;
    const ModelStudio* studio = nullptr; // the frame's lighting environment; none: the neutral one
    bool indirectOff = false;            // debug.indirect = off: the opaque surfaces take the direct light only
    uint32_t samplerOverride = 0;
    GpuTiming* timing = nullptr; // the backend's GPU timing ledger, whose probes the scopes stamp
    uint64_t frameKey = 0;
    // The radiance cache's settings and the path tracer's switches that change what fills it.
    RadianceCacheSettings cache;
    bool ptMatte = false;
    bool ptNoSun = false;
    bool ptNoSky = false;
    // The lamps' shadows asked (debug.lamp_shadows), ReSTIR DI's bias correction
    // (debug.rtxdi_bias, 0 to 3) and whether the path tracer's lamps go by "permute".
    LampShadowMode lampShadows = LampShadowMode::Strongest;
    uint32_t rtxdiBias = 3;
    bool pathPermute = false;
    uint64_t pictureKey = 0;        // the picture the view is drawn into
    bool occlusionHalfAsked = true; // debug.ao_resolution not "full"
    uint64_t frameNumber = 0;       // the renderer's, to tie an inset to the world's run
    // The denoiser's validation view and its noisy-versus-denoised split (debug.nrd_validation,
    // debug.nrd_split); the mover passes and the frames a mover's shade is held
    // (debug.pt_mover_shade_passes, debug.pt_mover_shade_frames).
    bool nrdValidation = false;
    float nrdSplit = 0.0f;
    int32_t moverPasses = 4;
    int32_t moverHoldFrames = 24;
    // DLSS Ray Reconstruction denoises this frame's path (renderer.dlss_rr with DLSS in force
    // and ready for it).
    bool rayReconstruction = false;
};

// The one reading of the two world flags: the frame is lit by the stage's sky and sun.
inline bool litBySkyAndSun(const D3D12ModelFrame& frame)
{
    return frame.worldFlags[0] && frame.worldFlags[1];
}

// The scenery alternates a view shows: the first look's under the stage's sky and sun,
// else the second's.
inline uint8_t viewShowKind(const D3D12ModelFrame& frame)
{
    return litBySkyAndSun(frame) ? 1 : 2;
}

} // namespace qv
