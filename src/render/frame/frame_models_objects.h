#pragma once

// The title's objects of a frame as models for the backends: the object records the
// capture kept for the frame are placed by the model resolver through the catalogue the
// host lent, and each placed model with a package is lent to the model passes with the
// camera the frame's world is seen from.

#include "render/frame/camera_source.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/model_pass/model_frame_views.h"
#include "render/scene/model_resolver.h"
#include "render/scene/scenery_placement.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <memory>
#include <vector>

namespace qv {

class ModelCatalogue;
class SceneCapture;
class SceneResolve;
struct DrawCmd;
struct LampTable;

// One model the frame lends the model passes: what the package lent of it at its place, its
// nodes in the world (three rows of four a node; none: one node at its place), and the
// filler its view points at, held while the view is, and the identity its pose is carried
// across frames by (0: none).
struct FramePlacedModel {
    PlacedModelView view;
    uint64_t identity = 0;
    std::vector<std::array<double, 12>> nodes;
    std::shared_ptr<const ModelDrawFiller> filler;
};

struct SceneModels {
    ModelCatalogue* catalogue = nullptr; // the host's; none: no object becomes a model
    ModelResolver resolver;
    CameraSource camera;
    std::vector<FramePlacedModel> placed;
    // The exhaust jets of the placed models, each with its model's index in placed.
    std::vector<ExhaustModel> exhausts;
    // The stage's scenery lamps under the frame's light levels, coded for the stage's lamp
    // beam table, and the stage's measured lamp tables, which the frame takes with them.
    std::vector<LampRecord> lamps;
    std::vector<std::shared_ptr<const LampTable>> lampTables;
    // The frame's lamps for the model passes: every light of the stage (its own and its
    // bodies'), in its order, at the colour and lamp code (as its beam code) the scenery's
    // placement gave it, else as the stage gives it.
    std::vector<StageLight> frameLamps;
};

// Places the objects of the kept capture frame the scene reads (emptied first); a frame
// without a catalogue, a kept frame or object records places nothing.
void resolveObjectModels(SceneModels& models, const SceneResolve& scene, const SceneCapture& capture,
                         const std::vector<DrawCmd>* draws);

} // namespace qv
