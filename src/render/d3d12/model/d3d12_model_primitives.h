#pragma once
// The one routine that draws a placed model's own triangles for the model pass, in the
// form of the pass asking: the model's buffers bound once, then for each primitive the
// form takes its per-draw block filled and staged, the rasterizer description chosen by
// winding and sidedness, and one indexed draw.

#include "platform/gfx/d3d12_api.h"
#include "render/d3d12/model/d3d12_model_forms.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
class D3D12Programs;
class ModelNotes;
struct D3D12DrawState;
struct D3D12Program;
struct ModelPaintSet;
struct D3D12ModelGpu;
struct ModelSlotRecords;
struct PlacedModelView;

using RasterPair = std::array<const D3D12_RASTERIZER_DESC*, 2>;

struct DrawOptions {
    int32_t level = 0;
    int32_t fadeLevel = -1; // the level a cross-fade brings in, or -1
    const RasterPair* rasterPair = nullptr;
    const RasterPair* doubleSidedPair = nullptr;
    // Bind the paint sheet at t109 and count the triangles drawn.
    bool paintSheet = false;
    // The frame's lighting keeps the console's look off the models.
    bool consoleWithheld = false;
    const std::array<float, 16>* shadowOverride = nullptr; // replaces every slot's shadow matrix
    uint32_t* drawnCounter = nullptr;                      // grows by one a primitive drawn
    uint64_t* triangles = nullptr;                         // grows by each primitive's triangles with the paint sheet
    // Every primitive binds its material's alternate form: the console's own picture as its
    // base colour where the material has one.
    bool alternateMaterial = false;
    // The placed model's painted pictures, which stand in for the asset's pictures of the
    // same index where they were made; the pass finds them once a placed model.
    const ModelPaintSet* paint = nullptr;
    // The eye the node rows are taken from, and whether the nozzles' cavities show their
    // flames (the frame draws the exhausts).
    std::array<double, 3> eye{};
    bool flames = false;
    // The opaque form's program for a one-sampler draw (psModelOneSampler), or null: a primitive whose
    // textures all filter through one addressing, out of the console's look, draws through it
    // with that addressing's material sampler at s5 in place of the program asked.
    const D3D12Program* oneSamplerPixel = nullptr;
};

// What a run of the routine leaves behind for the pass.
struct ModelDrawCounts {
    uint64_t refused = 0;
    uint32_t oneSampler = 0; // primitives drawn through the one-sampler program
    std::string lastRefusal;
};

// The routine. `slots` gives the slot's nodes, probes and shadow; `sweep` is the depth and
// opaque forms' split; `primitive` is the glass form's one primitive (ignored by the
// others).
void drawPrimitives(D3D12Gpu& gpu, D3D12DrawState& state, const D3D12Programs* programs, ModelDrawForm form,
                    const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                    const ModelSlotRecords& slots, const DrawOptions& options, const FormSweep& sweep, size_t primitive,
                    ModelNotes& notes, ModelDrawCounts& counts);

// A per-draw block at its defaults: mdDecalFactor, mdParams, mdLook.x and mdLayer.x at 1,
// the rest 0.
std::array<float, 112> modelDrawDefaults();

// The size a per-draw block is staged at: 448 bytes or the largest any program declares
// at b5, rounded up to 256 (256 when that overflows).
uint32_t modelDrawBlockSize(uint32_t declared);

} // namespace qv
