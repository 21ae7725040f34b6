// The frame's models placed as the model pass draws them, for the world's view and an
// inset's: their node rows from the eye, their materials' blocks and textures, and the
// centres of their parts; and the frame's blocks and an inset's camera.
#include "render/d3d11/model/d3d11_model_views.h"

#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/display/display_map.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_node_rows.h"
#include "render/model_pass/part_bounds.h"
#include "render/model_pass/show_kind_filter.h"
#include "render/model_pass/world_streaks.h"
#include "world/host/prim_atlas.h"

#include <algorithm>

namespace qv {

namespace {

using Transform = NodeTransform;

// The pose the parts' bounds are carried by: each node's transform as a matrix column by
// column, its translation from the model's position, which places it in the world.
PartPose partPose(const D3D11FramePlacedModel& placed, std::vector<float>& poses)
{
    const PlacedModelView& view = placed.view;
    PartPose pose;
    pose.position = view.position;
    if (placed.nodes.empty()) {
        pose.basis = view.basis;
        pose.scale = view.scale;
        return pose;
    }
    poses.assign(placed.nodes.size() * 16, 0.0f);
    for (size_t n = 0; n < placed.nodes.size(); ++n) {
        const Transform& t = placed.nodes[n];
        float* m = poses.data() + n * 16;
        for (size_t r = 0; r < 3; ++r) {
            for (size_t c = 0; c < 3; ++c)
                m[c * 4 + r] = float(t[r * 4 + c]);
            m[12 + r] = float(t[r * 4 + 3] - view.position[r]);
        }
        m[15] = 1.0f;
    }
    pose.nodePoses = poses;
    pose.nodes = placed.nodes.size();
    return pose;
}

// A node's seven rows from the eye, after those of the nodes before it.
void appendNodeRows(const Transform& t, const std::array<double, 3>& eye, std::vector<Float4>& rows)
{
    const std::array<Float4, 7> node = nodeRowsFrom(t, eye);
    rows.insert(rows.end(), node.begin(), node.end());
}

// Whether the transform turns the winding over.
bool mirrors(const Transform& t)
{
    const auto m = [&t](size_t r, size_t c) { return t[r * 4 + c]; };
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    return det < 0.0;
}

// A material's block and its slots' textures: its full facts and slots when the frame or
// the asset gave them, else the view's factors and picture on the glTF defaults. A slot is present
// when the copy made the texture it names.
// Slot 0 takes the part's alternative base when the frame samples textures unfiltered,
// else its second base where the part asks for it (this backend always allows it). A slot
// whose image use the model's paint covers takes the paint's picture. A livery is no
// material's: it is the decal the draws lay over the paint.
void fillMaterial(const ModelMaterialView* view, const ModelMaterialPart* full, const D3D11ModelCopy& copy,
                  const D3D11ModelPass::PaintViews* paint, bool unfiltered, ModelMaterialBlock& block,
                  D3D11MaterialViews& views)
{
    const ModelMaterialPart part = full ? *full : view ? modelMaterialPart(*view) : ModelMaterialPart{};
    ModelBaseChoice base = ModelBaseChoice::Own;
    if (unfiltered && part.alternativeBase.texture >= 0)
        base = ModelBaseChoice::Alternative;
    else if (part.secondBaseFlag && part.secondBase.texture >= 0)
        base = ModelBaseChoice::Second;
    std::array<bool, 16> present{};
    views = {};
    for (size_t s = 0; s < part.slots.size(); ++s) {
        const int32_t texture = s > 0                                  ? part.slots[s].texture
                                : base == ModelBaseChoice::Alternative ? part.alternativeBase.texture
                                : base == ModelBaseChoice::Second      ? part.secondBase.texture
                                                                       : part.slots[0].texture;
        if (paint && texture >= 0 && size_t(texture) < paint->size() && (*paint)[size_t(texture)]) {
            views[s] = (*paint)[size_t(texture)].get();
            present[s] = true;
        } else if (texture >= 0 && size_t(texture) < copy.textures.size() && copy.textures[size_t(texture)]) {
            views[s] = copy.textures[size_t(texture)].get();
            present[s] = true;
        }
    }
    block = {};
    fillMaterialBlock(part, present, block, base);
}

} // namespace

bool D3D11ModelViews::takeModelsTurn()
{
    if (modelsTaken_ || handed_.placed.empty())
        return false;
    modelsTaken_ = true;
    line_.clear();
    return true;
}

bool D3D11ModelViews::takeEffectsTurn()
{
    if (effectsTaken_)
        return false;
    effectsTaken_ = true;
    return true;
}

void D3D11ModelViews::fillBlocks(const ModelFrameState& state, const LightingChoice& choice,
                                 const ModelPassFeatures& features, const ModelStudio& studio, D3D11ModelFrame& frame)
{
    modelFrameConstants(state, choice, features, frameBlock_);
    // Occlusion is asked only where the switch for it holds.
    if (!features[1])
        frameBlock_.mfAo[3] = 0.0f;
    studioConstants(studio, studioBlock_);
    frame.block = &frameBlock_;
    frame.studio = std::span(reinterpret_cast<const uint8_t*>(&studioBlock_), sizeof studioBlock_);
    frame.models = &world_.models;
}

void D3D11ModelViews::placeWorld(D3D11ModelPass& pass, const D3D11ModelFrame& frame)
{
    place(pass, handed_.placed, frame.eye, world_);
}

void D3D11ModelViews::placeInset(D3D11ModelPass& pass, const StageInset& inset, const InsetModelLists* lists,
                                 D3D11ModelFrame& frame)
{
    // Its own list of models when the packages give one, the models of this frame's look.
    const std::vector<D3D11FramePlacedModel>* list = &handed_.placed;
    insetFlags_.clear();
    if (applyInsetModels(handed_.placed, inset, lists, insetList_, insetFlags_))
        list = &insetList_;
    place(pass, *list, frame.eye, inset_);
    frame.models = &inset_.models;
    frame.insetFlags = insetFlags_;
    // The streaks the inset's own view leaves.
    insetStreaks_.clear();
    addStreaksOfView(inset.streakQuads, inset.effectDraws, insetStreaks_);
    frame.streaks = &insetStreaks_;
}

void D3D11ModelViews::aimAtInset(const StageInset& inset, const DisplayMap& map, const D3D11ModelFrame& frame)
{
    ModelFrame& block = frameBlock_;
    if (inset.camera.hasRotation) {
        block.mfR0 = {inset.camera.rotation[0], inset.camera.rotation[1], inset.camera.rotation[2], 0};
        block.mfR1 = {inset.camera.rotation[3], inset.camera.rotation[4], inset.camera.rotation[5], 0};
        block.mfR2 = {inset.camera.rotation[6], inset.camera.rotation[7], inset.camera.rotation[8], 0};
    }
    if (inset.lens > 0.0f && frame.viewport[2] > 0.0f && frame.viewport[3] > 0.0f) {
        const float focal = inset.lens * map.scaleX;
        const float centreX = frame.viewport[0] + (float(inset.area[0]) + inset.centreX) * map.scaleX;
        const float centreY = frame.viewport[1] + (float(inset.area[1]) + inset.centreY) * map.scaleY;
        block.mfProj = {2.0f * focal / frame.viewport[2],
                        2.0f * focal * inset.lensYScale * (map.scaleY / map.scaleX) / frame.viewport[3],
                        (centreX - frame.viewport[0]) * 2.0f / frame.viewport[2] - 1.0f,
                        1.0f - (centreY - frame.viewport[1]) * 2.0f / frame.viewport[3]};
    }
}

void D3D11ModelViews::addStreaksOfView(std::span<const StreakWorldQuad> quads, std::span<const EffectDraw> draws,
                                       std::vector<Streak>& streaks) const
{
    const PrimAtlasImage* atlas = handed_.atlas.get();
    addViewStreaks(quads, draws, atlas ? atlas->width : 0, atlas ? atlas->height : 0, streaks);
}

void D3D11ModelViews::place(D3D11ModelPass& modelPass, const std::vector<D3D11FramePlacedModel>& list,
                            const std::array<double, 3>& eye, PlacedSet& out) const
{
    const size_t count = list.size();
    const bool unfiltered = frameBlock_.mfFilter[0] < 0.5f;
    out.models.assign(count, D3D11PlacedModel{});
    out.nodeRows.resize(count);
    out.materials.resize(count);
    out.views.resize(count);
    out.partCentres.resize(count);
    std::vector<float> poses, nodeFloats;
    for (size_t i = 0; i < count; ++i) {
        const D3D11FramePlacedModel& placed = list[i];
        const PlacedModelView& view = placed.view;
        D3D11PlacedModel& model = out.models[i];
        std::vector<Float4>& rows = out.nodeRows[i];
        rows.clear();
        const Transform place = placeTransform(view);
        // A model its package posed hands its own nodes' rows; any other is drawn by the
        // nodes it was placed with, else as one node at its place.
        if (view.filler && view.filler->fillNodes(eye, nodeFloats) != 0) {
            for (size_t at = 0; at + 4 <= nodeFloats.size(); at += 4)
                rows.push_back({nodeFloats[at], nodeFloats[at + 1], nodeFloats[at + 2], nodeFloats[at + 3]});
        } else if (placed.nodes.empty()) {
            appendNodeRows(place, eye, rows);
        } else {
            for (const Transform& node : placed.nodes)
                appendNodeRows(node, eye, rows);
        }
        model.nodeRows = rows;
        model.mirrored = view.mirrored || mirrors(place);
        model.level = view.level;
        model.fadeLevel = view.fadeLevel;
        model.lodLimit = view.lodLimit();
        model.shadowDrawLevel = view.shadowDrawLevel();
        // An attached model shares the slice of the model it hangs from.
        model.sharesShadowWith = view.parent;
        model.hasBounds = view.sphereRadius > 0.0;
        for (size_t k = 0; k < 3; ++k)
            model.centre[k] = view.sphereCentre[k] - eye[k];
        model.radius = view.sphereRadius;
        model.filler = view.filler;
        model.view = &view;
        // A scenery alternate of the stage's sky-lit look is left out: this backend lights
        // its models by the studio's look.
        if (!view.asset || leftOutOfLook(view, 2))
            continue;
        model.copy = modelPass.uploadModelAsset(*view.asset);
        if (!model.copy)
            continue;
        std::vector<std::array<Float4, 43>>& blocks = out.materials[i];
        std::vector<D3D11MaterialViews>& slots = out.views[i];
        blocks.clear();
        slots.clear();
        const D3D11ModelPass::PaintViews* paint = modelPass.paintTextures(modelPass.paintCache, view.paint,
                                                                          modelPass.frameCounter);
        for (size_t m = 0; m < view.asset->materials.size(); ++m) {
            const std::span<const ModelMaterialPart> parts = view.asset->materialParts;
            const ModelMaterialPart* full = m < placed.materials.size() ? &placed.materials[m]
                                            : m < parts.size()          ? &parts[m]
                                                                        : nullptr;
            ModelMaterialBlock block{};
            fillMaterial(&view.asset->materials[m], full, *model.copy, paint, unfiltered, block, slots.emplace_back());
            std::array<Float4, 43>& rows = blocks.emplace_back();
            for (size_t r = 0; r < rows.size(); ++r)
                rows[r] = {block[r][0], block[r][1], block[r][2], block[r][3]};
        }
        model.materials = blocks;
        model.materialViews = slots;
        // A part that hangs on no node is carried by the first.
        const PartPose pose = partPose(placed, poses);
        std::vector<std::array<double, 3>>& centres = out.partCentres[i];
        centres.clear();
        for (const D3D11ModelCopy::Primitive& primitive : model.copy->primitives) {
            const PartBounds bounds{uint32_t(std::max(primitive.node, 0)),
                                    {primitive.box[0], primitive.box[1], primitive.box[2]},
                                    {primitive.box[3], primitive.box[4], primitive.box[5]}};
            centres.push_back(boundsCentreFrom(bounds, pose, eye));
        }
        model.partCentres = centres;
    }
}

bool applyInsetModels(const std::vector<D3D11FramePlacedModel>& placed, const StageInset& inset,
                      const InsetModelLists* lists, std::vector<D3D11FramePlacedModel>& models,
                      std::vector<uint8_t>& flags)
{
    std::vector<PlacedModelView> list;
    std::vector<uint8_t> shown;
    if (!lists || !lists->insetList(inset, list, shown))
        return false;
    // Every model of the inset's own list takes node rows of its own; one the inset does not
    // show loses its asset, so the indexes still hold. A model keeps its nodes and materials
    // from the frame's list at its index.
    models.assign(list.size(), D3D11FramePlacedModel{});
    flags.assign(list.size(), 1);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i < placed.size())
            models[i] = placed[i];
        models[i].view = list[i];
        if (i < shown.size() && shown[i] == 0)
            models[i].view.asset = nullptr;
    }
    return true;
}

} // namespace qv
