// The placed models' self-shadows: each root model takes a slice of the shadow map, fitted
// from the sun around it and the models attached to it, and they are drawn into it, the slice
// cleared first where they may draw.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/model_material.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv {

void D3D12ModelPass::drawSelfShadows(const D3D12ModelFrame& frame)
{
    ModelSlotRecords& slots = state_.slots;
    slots.shadowIndex.fill(-1);
    state_.world.shadowNote.clear();
    std::array<int32_t, kShadowPlacements>& given = rays_.selfShadowSlots;
    given.fill(-1);
    const std::vector<PlacedModelView>* placed = frame.placedModels;
    if (!placed || frame.rays.shadows)
        return;
    const size_t count = std::min(placed->size(), kShadowPlacements);
    std::vector<SelfShadowPlacement> placements(count);
    for (size_t i = 0; i < count; ++i)
        placements[i] = {(*placed)[i].parent, (*placed)[i].asset && i < runCopies_.size() && runCopies_[i],
                         (*placed)[i].asset && !everyPartCutAway(*(*placed)[i].asset)};
    const uint32_t wanted = selfShadowSlots(placements, given);
    if (wanted == 0)
        return;
    const uint32_t side = std::max<uint32_t>(frame.shadowSide, 1);
    shadowMap_.ensure(wanted, side, state_.passFrames, shadowMaker_ ? shadowMaker_ : shadowMapMaker(*gpu_));
    if (shadowMap_.slices == 0) {
        notes_.noteOnce("the device would not give the self-shadow its map");
        given.fill(-1);
        return;
    }
    if (const std::string note = shadowMap_.shortNote(wanted); !note.empty()) {
        for (int32_t& slice : given)
            if (slice >= int32_t(shadowMap_.slices))
                slice = -1;
        notes_.noteOnce(note);
    }
    state_.world.slices = std::min(shadowMap_.slices, wanted);
    // Each slice is drawn through a depth view of its own, made again with each map.
    if (shadowMap_.viewsFor != shadowMap_.map.resource.Get()) {
        for (uint32_t& view : shadowMap_.sliceViews)
            gpu_->giveDepthView(view);
        for (uint32_t s = 0; s < shadowMap_.slices; ++s)
            shadowMap_.sliceViews[s] = gpu_->makeSliceDepthView(shadowMap_.map, s);
        shadowMap_.viewsFor = shadowMap_.map.resource.Get();
    }

    const bool floorReads = state_.lookFlags[2]; // the floor wanted
    const Float4& sun = state_.frameBlock.mfSun;
    const ShadowBasis basis = shadowBasis({sun[0], sun[1], sun[2]});
    std::vector<ShadowSphere> spheres(count);
    for (size_t i = 0; i < count; ++i)
        spheres[i] = {(*placed)[i].sphereCentre, (*placed)[i].sphereRadius, (*placed)[i].asset != nullptr};
    slots.shadows.assign(SelfShadowMap::mostSlices, ModelShadowRecord{});
    const auto ready = [&](size_t i) {
        return (*placed)[i].asset && i < runCopies_.size() && runCopies_[i] && slots.nodesReady[i];
    };
    std::vector<int32_t> levels(count);
    bool opened = false;
    for (size_t i = 0; i < count; ++i) {
        const int32_t s = given[i];
        if (s < 0 || placements[i].partner != -1 || !ready(i))
            continue;
        const ShadowSlice slice = fitShadowSlice(spheres, i, given, frame.eye, basis, side);
        slots.shadows[size_t(s)] = {slice.rows, slice.texel};
        const uint32_t view = shadowMap_.sliceViews[size_t(s)];
        if (view == 0) {
            // A slice without its view: its models go without.
            notes_.noteOnce("out of depth views");
            continue;
        }
        // The slice's models, each at the level its shadow is drawn from, and the inputs they
        // draw the slice from: a slice drawn from the same as the last time holds what they
        // would draw.
        ShadowSliceInputs inputs;
        for (size_t j = 0; j < count; ++j) {
            if (given[j] != s || !ready(j))
                continue;
            slots.shadowIndex[j] = s;
            const PlacedModelView& model = (*placed)[j];
            levels[j] = model.shadowDrawLevel();
            if (j == 0)
                state_.world.shadowNote = shadowLevelNote(model);
            inputs.add(&model, runCopies_[j], levels[j], model.nodeRows, slice.rows);
        }
        // The slice's models read it only around where their own shadows land, and there alone
        // it is cleared; the floor reads the first model's slice anywhere, and while it is
        // drawn (its mirrored models too) each slice is cleared whole.
        const bool wholeClear = floorReads;
        if (shadowMap_.keep.holds(size_t(s), inputs) && shadowMap_.marks.keptServes(size_t(s), wholeClear)) {
            state_.world.shadowsKept++;
            continue;
        }
        // The first slice drawn opens the scope: the node buffers are staged in the ring, and a
        // kept slice records nothing.
        if (!opened) {
            beginScope("models shadows");
            opened = true;
        }
        SliceReach reach = shadingReach(side);
        for (size_t j = 0; j < count; ++j)
            if (given[j] == s && ready(j))
                reach.add(runCopies_[j]->nodeBoxes, (*placed)[j].nodeRows, slice.rows);
        const bool reached = !reach.empty();
        const uint64_t refusedBefore = state_.refusedDraws;
        // A slice that no draw reached since its last clear holds the far depth already.
        if (shadowMap_.marks.clearsBefore(size_t(s), wholeClear, reached)) {
            std::vector<D3D12_RECT> areas;
            for (const SliceRect& r : wholeClear ? std::vector<SliceRect>{} : reach.rects())
                areas.push_back({LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)});
            clearDepth(shadowMap_.map, 1.0f, view, areas);
            state_.world.shadowClears++;
        }
        D3D12DrawState& d = *drawState_;
        for (D3D12Texture*& target : d.targets)
            target = nullptr;
        d.depthTarget = &shadowMap_.map;
        d.depthView = view;
        d.targetsChanged = true;
        d.viewport = {0, 0, float(side), float(side), 0, 1};
        d.scissor = {0, 0, LONG(side), LONG(side)};
        // The slice's own depth test and programs: the passes before leave theirs bound.
        d.depthStencil = presets_.less;
        usePrograms("vsModelShadow", "psModelShadow");
        for (size_t j = 0; j < count; ++j) {
            if (given[j] != s || !ready(j))
                continue;
            const RasterPair biased = {&presets_.biased, &presets_.biased};
            DrawOptions options = drawOptions((*placed)[j], &state_.world.shadowCalls, biased, false);
            options.level = levels[j];
            drawModelShadow((*placed)[j], *runCopies_[j], uint32_t(j), options);
        }
        shadowMap_.marks.drawn(size_t(s), reached, wholeClear);
        shadowMap_.keep.drawn(size_t(s), std::move(inputs), state_.refusedDraws == refusedBefore);
    }
    drawState_->depthTarget = nullptr;
    drawState_->depthView = 0;
    drawState_->targetsChanged = true;
}

} // namespace qv
