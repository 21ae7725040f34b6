#include "render/model_pass/model_frame_views.h"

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

} // namespace qv
