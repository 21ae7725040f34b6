#pragma once
// The frame's models and effects as the frame building hands them to the Direct3D 11
// renderer: the camera the world is seen from, the lighting record, the placed models the
// model packages lent (with their nodes in the world) and the effect lists. A frame that
// places nothing leaves it empty, and the renderer draws no model and no effect.

#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/frame/camera_source.h"
#include "render/model_pass/exhaust_placement.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_material.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/model_pass/trail_records.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

class InsetModelLists;
struct ImageFile;
struct PrimAtlasImage;

// One placed model: what the packages lent of it, its nodes' transforms in the world (three
// rows of four a node, row by row; none: one node at its place) and its asset's materials in
// full (none: the view's factors on the glTF defaults).
struct D3D11FramePlacedModel {
    PlacedModelView view;
    std::vector<std::array<double, 12>> nodes;
    std::span<const ModelMaterialPart> materials;
};

struct D3D11FrameModels {
    CameraSource camera;
    ModelLighting lighting;
    std::vector<D3D11FramePlacedModel> placed;
    // One block a nozzle of the first 127 placed models, as the exhaust collector made them
    // (positions from the camera), from the placed models' jets when the frame's models
    // carry any, at the title's seconds.
    std::vector<ModelExhaustBlock> exhausts;
    std::vector<ExhaustModel> exhaustModels;
    double seconds = 0.0;
    // The backdrop photo the look names, with its name and its identity (a new identity makes
    // its texture again); none: no photo.
    const ImageFile* photo = nullptr;
    std::string photoName;
    uint64_t photoIdentity = 0;
    // The smoke's puffs and ribbon pieces placed from the effects' origin, the flames, the
    // streaks of the camera's view (the stage's lamp streaks and flares and the title's effect
    // primitives), and the atlas the textured streaks read, held for the frame (none when the
    // stage gives no whole one: every streak untextured).
    std::vector<TrailRecord> puffs;
    std::vector<TrailRecord> ribbons;
    std::array<double, 3> effectOrigin{};
    std::vector<EffectFlame> flames;
    std::vector<Streak> streaks;
    std::shared_ptr<const PrimAtlasImage> atlas;

    bool hasEffects() const { return !puffs.empty() || !ribbons.empty() || !flames.empty() || !streaks.empty(); }
};

// The models an inset shows when the packages give it a list of its own: a copy of the
// frame's models changed by the list, and one flag a model telling it takes node rows of
// its own. False, nothing changed, when the inset shows the frame's models.
bool applyInsetModels(const std::vector<D3D11FramePlacedModel>& placed, const StageInset& inset,
                      const InsetModelLists* lists, std::vector<D3D11FramePlacedModel>& models,
                      std::vector<uint8_t>& flags);

} // namespace qv
