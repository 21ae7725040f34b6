#pragma once
// What the model pass holds before its first frame, in the groups its frame works in:
// fixed counts of its per-model slots, the defaults of its tunable values and the status
// texts its report lines begin with, so a report of a pass that never ran reads plainly.
// Building it makes no device object.

#include "render/d3d12/lights/d3d12_lights_door.h"
#include "render/d3d12/model/d3d12_model_outcome.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_model_slots.h"
#include "render/d3d12/model/d3d12_model_targets.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/model_pass/model_blackbody.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_lit_calls.h"
#include "render/model_pass/model_studio.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The radiance cache's settings and state.
struct ModelRadianceCache {
    bool firstSwitch = false;
    bool secondSwitch = true;
    float cellDivisor = 25.0f; // cells are the distance from the eye over this
    bool thirdSwitch = true;
    float leastRay = 1.7320508f; // in cells: a ray past the first rough bounce is this long at least
    float moverRay = 8.0f;       // the first ray from a moving body's surface
    uint64_t framesFilled = 0;
    uint64_t timesEmptied = 0;
    std::string lastEmptying = "never";
    std::string failure = "not asked";
    uint32_t lightRingCount = 3;
};

// The floor under the models, placed by the floor passes: up to four placements (a matrix
// and a value each), the one chosen (-1: none), its two constant rows; the first model's
// map seen from below with the first two rows of its projection, and the models' mirror
// image in the floor (two targets, the blur going between them, and its depth) with
// whether it was drawn whole this run.
struct ModelFloor {
    struct Placement {
        std::array<float, 16> matrix{};
        float value = 0.0f;
    };
    std::array<Placement, 4> placements{};
    int32_t chosen = -1;
    std::array<float, 8> rows{};
    D3D12KeptTarget map;
    std::array<float, 8> mapRows{};
    std::array<D3D12KeptTarget, 2> reflection;
    D3D12KeptTarget reflectionDepth;
    bool reflectionReady = false;
};

// What the lamp grid was last built for: the frame, the light scale and the camera.
struct LampGridKey {
    uint64_t frame = 0;
    float lightScale = 0.0f;
    std::array<double, 3> eye{};

    bool operator==(const LampGridKey&) const = default;
};

struct D3D12ModelPassState {
    // Upload statistics.
    ModelUploadStats uploads;

    // Look, taken each frame.
    uint8_t backdropKind = 0;
    std::array<uint8_t, 3> lookBytes{};
    float lookScale = 1.0f;
    uint8_t lookMode = 0; // 7: wireframe over the models
    std::array<bool, 11> lookFlags{};
    // The frame's lighting keeps the console's look off the models (the world lights them
    // while the model settings do not allow it); set with the frame's lighting words.
    bool consoleWithheld = false;
    // The frame's eye, which the node rows and the nozzles' cavities are taken from.
    std::array<double, 3> eye{};

    // The lighting words of the run, and what the later passes keep of its frame.
    ModelLightingWords lighting;
    bool frameWorldFlag = false;
    int32_t viewSamples = 1;

    // The lamp grid: whether the frame wants lamps, whether the grid is in use, and what it
    // was last built for.
    bool lampsWanted = false;
    // The shading census: the placed models' parts the frame's own light shades, of each
    // kind, and whether any part is so shaded.
    LitCallCounts census;
    bool anyShaded = false;
    std::string lightingText; // how the last run with placed models lit them
    bool gridInUse = false;
    bool gridKnown = false;
    LampGridKey gridKey;
    LampGrid grid;
    StaticEmitterGrid staticEmitters;
    // The placed models' emitters: their keys and classes a slot, the sets, and the static
    // list with the set's hash it was gathered for, and the moving list.
    std::array<uint64_t, kModelSlots> emitterKeys{};
    std::array<uint64_t, kModelSlots> placeKeys{};
    std::array<uint8_t, kModelSlots> emitterClasses{};
    EmitterSets emitterSets;
    std::vector<GridLamp> staticList;
    uint64_t staticListVersion = 0;
    std::vector<GridLamp> movingList;

    // The environment's textures: the key they were last made for and the builds made.
    uint64_t environmentKey = 0;
    uint64_t environmentBuilds = 0;

    // Switches.
    bool occlusionHalf = false;
    bool gtaoHalf = false;
    bool rayAlpha = false;

    // The floor.
    ModelFloor floor;
    // The screen's depth: whether the world's and the over-depth target were bound this
    // run, and whether the over-depth one was tried.
    bool worldDepthBound = false;
    bool overDepthBound = false;
    bool overDepthTried = false;

    // Each model slot's nodes, probes and self-shadow.
    ModelSlotRecords slots;
    // The self-shadows' level value, replaced each frame by one of three.
    float shadowLevelValue = 0.6f;

    // Top-level structure: the model lists it was last built for (none yet) and its count.
    int64_t topLevelList = -1;
    int64_t secondList = -1;
    uint32_t topLevelCount = 1;
    std::string topLevelReason;
    bool topLevelTried = false; // a run has built (or tried to build) the top level

    // History of the light at each pixel.
    uint32_t historyFrames = 32;
    std::array<float, 5> historyValues{3.0f, 0.1f, 20.0f, 100000.0f, 16.7f};
    uint32_t historyCount = 30;

    ModelRadianceCache cache;

    // Status texts, as they read before their passes first run.
    std::string lamps = "not asked"; // how the lamps' shadows are drawn
    std::string pathTracer = "off (renderer.path_tracing)";
    std::string pathSampling = "not drawn";
    std::string pathLights = "not drawn";
    std::string motion = "not drawn";
    std::string smoke = "nothing to draw";

    // Counters.
    uint64_t passFrames = 0; // advanced once by each world's run: the copies' clock
    ModelTextureCounts textures;
    uint64_t refusedDraws = 0;
    std::string lastRefusal;
    int64_t lastDrawnList = -1;

    // Per-frame blocks.
    ModelFrame frameBlock;
    ModelStudioBlock studio;
    uint64_t studioKey = 0;
    ModelBlackbody environment;

    // Reports: the world's run and the last inset's, and the frame the world's was filled in.
    ModelPassOutcome world;
    ModelPassOutcome inset;
    uint64_t worldFrame = 0;
    bool worldFrameKnown = false;

    // The slots this run draws.
    std::array<bool, kModelSlots> drawn{};
};

} // namespace qv
