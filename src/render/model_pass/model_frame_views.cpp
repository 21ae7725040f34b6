#include "render/model_pass/model_frame_views.h"

#include <algorithm>

namespace qv {

std::string modelFrameRefusal(bool depthOn, bool cameraPositioned, float lensH, const std::string& cameraSource)
{
    std::string why;
    if (!depthOn)
        why = "modern.depth is off: a model is drawn into the scene's depth";
    else if (!cameraPositioned || !(lensH > 0.0f))
        why = "the frame's depth has no camera to project a model by";
    else
        return {};
    std::string reason = "not drawn: " + why;
    if (!cameraPositioned)
        reason += " (" + cameraSource + ")";
    return reason;
}

int32_t PlacedModelView::lodLimit() const
{
    const int32_t levels = asset ? asset->levels : 1;
    const int32_t last = levels < 2 ? 0 : levels - 1;
    return std::min(last, shadowLevel < 0 ? level + 1 : std::max(level, shadowLevel));
}

int32_t PlacedModelView::shadowDrawLevel() const
{
    if (shadowLevel < 0)
        return level;
    return std::min(shadowLevel, std::max(asset ? asset->levels - 1 : 0, 0));
}

// The self-shadow's level as the model pass's report names it: after the shadow map's size,
// the level model 0's shadow is drawn from when its description gives one.
std::string shadowLevelNote(const PlacedModelView& model)
{
    return model.shadowLevel >= 0 ? " (from level " + std::to_string(model.shadowDrawLevel()) + ")" : std::string();
}

} // namespace qv
