#pragma once
// What one run of the model pass drew (for the world's view or for an inset), read by the
// frame's reports, and which of the frame's placed models the run draws.

#include "render/model_pass/model_slots.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct D3D12ModelGpu;
struct PlacedModelView;

struct ModelPassOutcome {
    bool drew = false;
    uint32_t instances = 0;       // placed models drawn, counted once in the opaque passes
    uint32_t calls = 0;           // opaque draw calls
    uint32_t depthFirstCalls = 0; // calls of the depth pre-pass
    uint32_t oneSamplerCalls = 0; // opaque calls drawn through the one-sampler program
    uint32_t transparent = 0;     // glass calls (front faces)
    uint32_t wire = 0;
    uint32_t shadowCalls = 0;
    uint32_t shadowClears = 0; // of the slices drawn, those that held a nearer depth to clear
    uint32_t shadowsKept = 0;  // slices kept as drawn before, from the same inputs
    uint32_t exhausts = 0;
    uint32_t slices = 0;      // shadow slices used
    uint32_t depthWrites = 0; // calls that wrote the scene's depth
    uint32_t streaks = 0;     // streaks drawn over the finished picture by an inset
    bool pathShaded = false;
    bool directOnly = false;
    uint64_t triangles = 0;
    std::string reason; // why nothing was drawn
    std::string light;  // how the models were lit
    std::string shadowNote;
    std::string screen = "off";
    std::string floor = "off";
    std::string lens = "off";
    std::string photograph = "none";
};

// "N models handed to the pass, which draws the first 127" for more than 127 placed
// models; empty otherwise.
std::string tooManyModelsNote(size_t placed);

// The slots a run draws: slot i when it is one of the placed models, the model has an
// asset, its GPU copy was made and its node buffer for this run is ready. Models past the
// 127th are never drawn.
std::array<bool, kModelSlots> drawnModels(const std::vector<PlacedModelView>& placed,
                                          const std::vector<const D3D12ModelGpu*>& copies,
                                          const std::array<bool, kModelSlots>& nodesReady);

} // namespace qv
