#pragma once
// The words a view's run of the model pass hands its programs before it draws: the
// lighting words (what lights the models and at what exposure), and the ray-tracing words
// mfRt to mfRt10, each written only where the frame's ask, the top level and the programs
// that serve it all hold.

#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <functional>

namespace qv {

struct D3D12ModelFrame;

// What lights the models this run: the environment kind (0 the stage's sky, 1 the studio,
// 2 the furnace), whether the stage's sky and sun light them, the second flag, a zero byte
// and the exposure.
struct ModelLightingWords {
    uint8_t kind = 0;
    bool worldLit = false;
    bool second = false;
    uint8_t zero = 0;
    float exposure = 1.0f;

    bool operator==(const ModelLightingWords&) const = default;
};

// The frame's lighting choice (lit by the stage's sky and sun or not, the record's kind
// and the frame's exposures), with the record's second flag under the sky and sun and the
// second flag set otherwise.
ModelLightingWords lightingWords(const D3D12ModelFrame& frame);

// The pass's ray-tracing state as the words read it, copied once a run.
struct RtSwitches {
    bool topLevelReady = false;
    bool occlusionProgram = false; // psAoRt made
    bool geometryTable = false;
    bool probeProgram = false; // csGiProbes made
    bool groundInRays = false;
    bool worldTreeInRays = false;  // walked in software: the world's buildings' tree is bound
    bool forestTreeInRays = false; // and the forest's trees' tree
    bool worldInTopLevel = false;
    bool forestInTopLevel = false;
    bool forestSecondView = false;
    bool buildingQueryArmed = false;
    uint32_t tableFirst = 0;
    std::array<uint32_t, 2> groundViews{}; // colour, height
    std::array<uint32_t, 4> forestViews{}; // mesh, indices, leaves, the second texture
    std::array<float, 2> groundOrigin{};   // x, z
    float groundCell = 0;
    float heightNodes = 0;
    float colourScale = 0;
    float heightOffset = 0;
    float heightScale = 0;
    float forestVerticesPerInstance = 0;
    float forestVertexBase = 0;
    float forestFirstIndex = 0;
    bool occlusionTakesGround = false;
    bool occlusionTakesBuildings = false;
    bool occlusionTakesForest = false;
    bool reflectionVariant = false;
    uint32_t frameSeed = 0;
    float variantRoughness = 0;
    float sunScreenRays = 0;
    // Whether a world building lies within the occlusion's reach of a model.
    std::function<bool()> buildingQuery;
};

// The words the walks take into the world: the ground's maps (mfRt3, mfRt5 and the cell in
// mfRt4.w) when `ground`, and the frame's eye that takes the rays into the world's space
// (mfRt4.xyz) when `ground` or `eye`; zero otherwise.
void writeWalkWords(const D3D12ModelFrame& frame, const RtSwitches& rt, bool ground, bool eye, ModelFrame& block);

// The ray-tracing words of the block from the frame's asks, the lighting words and
// switches and the pass's state; zero wherever a condition fails.
void writeRtConstants(const D3D12ModelFrame& frame, const ModelLightingWords& words,
                      const std::array<bool, 11>& switches, const RtSwitches& rt, ModelFrame& block);

} // namespace qv
