#pragma once
// The Direct3D 12 backend's model pass: draws the frame's placed models into the current
// view's picture and depth, once for the world's view and again for each inset. It owns
// the models' GPU copies, its programs, its fixed-function presets and sky textures, and
// the record of what each run drew.

#include "render/d3d12/d3d12_model_notes.h"
#include "render/d3d12/d3d12_model_pass_state.h"
#include "render/d3d12/d3d12_model_programs.h"
#include "render/d3d12/d3d12_model_sky.h"
#include "render/d3d12/d3d12_model_states.h"
#include "render/d3d12/d3d12_model_upload.h"

#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12Programs;
struct D3D12DrawState;
struct D3D12ModelFrame;

class D3D12ModelPass {
public:
    using Outcome = ModelPassOutcome;

    // Makes the model programs (once a run) and remembers the program list the vertex
    // layout goes into and whether the mip chain's two programs were made.
    void createModelPrograms(const D3D12ModelPrograms::Maker& make, bool dxil, const MicromapAsk& ask,
                             D3D12Programs& list, bool mipChainReady);
    // Registers the models' vertex layout. False with the resources' failure text: the
    // model programs' own failure, "the model programs were not made" or "no mip chain
    // for the captured sky".
    [[nodiscard]] bool createModelLayout();
    // The vertex layout, the presets and samplers, the sky textures and the black-body
    // table, made on the first call; every later call gives the first answer.
    [[nodiscard]] bool ensureResources(D3D12Gpu& gpu);
    const std::string& resourceFailure() const { return resourceFailure_; }
    uint32_t modelLayout() const { return modelLayout_; }

    // One run for the world's view: the GPU copies of every placed model, the idle ones let
    // go, and the slots drawn. The outcome says what was drawn or why nothing was.
    void drawModels(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame);
    // The run again for an inset after the world's run of the same frame; the world's
    // record and blocks are as they were afterwards.
    void drawInset(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame);
    // Empties t90 to t126 and the draw state's two target-view overrides.
    static void releaseSlots(D3D12DrawState& drawState);

    const D3D12ModelPrograms& programs() const { return programs_; }
    D3D12ModelPrograms& programs() { return programs_; }
    const D3D12ModelPassState& state() const { return state_; }
    D3D12ModelPassState& state() { return state_; }
    const ModelStatePresets& presets() const { return presets_; }
    const ModelSkyTargets& sky() const { return sky_; }
    const ModelNotes& notes() const { return notes_; }
    ModelNotes& notes() { return notes_; }
    D3D12ModelCopies& copies() { return copies_; }
    // This run's GPU copies, one a placed model (null without an asset or a copy).
    const std::vector<const D3D12ModelGpu*>& runCopies() const { return runCopies_; }

private:
    void uploadPlaced(const D3D12ModelFrame& frame);
    void drawModelPasses(const D3D12ModelFrame& frame);

    D3D12ModelPrograms programs_;
    D3D12Programs* programList_ = nullptr;
    bool mipChainReady_ = false;
    uint32_t modelLayout_ = 0;
    bool resourcesTried_ = false;
    bool resourcesMade_ = false;
    std::string resourceFailure_;
    ModelStatePresets presets_;
    ModelSkyTargets sky_;
    ModelNotes notes_;
    D3D12ModelCopies copies_;
    D3D12ModelPassState state_;
    std::vector<const D3D12ModelGpu*> runCopies_;
    D3D12Gpu* gpu_ = nullptr;
    D3D12DrawState* drawState_ = nullptr;
};

} // namespace qv
