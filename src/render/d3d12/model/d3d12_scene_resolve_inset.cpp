#include "render/d3d12/model/d3d12_scene_resolve_inset.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/show_kind_filter.h"

#include <algorithm>

namespace qv {

bool prepareInset(const SceneResolve& resolve, size_t index, const DisplayMap::TargetRect& rect, D3D12ModelFrame& frame,
                  std::vector<PlacedModelView>& list, std::vector<uint8_t>& shown, std::string& reason)
{
    const std::vector<StageInset>& insets = resolve.stage.insets;
    if (index >= insets.size()) {
        reason = "no inset " + std::to_string(index) + " in this frame, which has " + std::to_string(insets.size());
        return false;
    }
    if (frame.placedModels == &list) {
        reason = "the inset's list is the frame's own list, which it would empty";
        return false;
    }
    const StageInset& inset = insets[index];

    // The inset's own list when the model packages give one, else the frame's models.
    list.clear();
    shown.clear();
    const std::vector<PlacedModelView>* models = frame.placedModels ? frame.placedModels : &list;
    if (resolve.insetLists && resolve.insetLists->insetList(inset, list, shown))
        models = &list;
    if (!shown.empty())
        frame.shown = shown;
    frame.placedModels = &withoutShowKind(*models, litBySkyAndSun(frame) ? 1 : 2, list);

    frame.inset = &inset;
    frame.exposure = resolve.atmosphere.metering.exposure;
    std::copy_n(inset.camera.rotation, 9, frame.cameraRotation.begin());
    frame.lensH = inset.lens;
    frame.insetNumber = int32_t(inset.insetIndex);
    frame.screenOffset = {float(inset.area[0]) + inset.centreX, float(inset.area[1]) + inset.centreY};
    frame.scissor = {rect.left, rect.top, rect.right, rect.bottom};
    frame.insetMirror = inset.mirror;
    frame.rays.occlusion = false;
    frame.rays.reflections = false;
    frame.rays.pathTracing = false;
    frame.motionVectors = false;
    return true;
}

} // namespace qv
