#include "render/frame/frame_cameras.h"

#include "render/capture/pass_camera.h"
#include "world/stage/stage_frame.h"

#include <algorithm>

namespace qv {

FrameCamera frameCameraOf(const PassCamera& pass)
{
    FrameCamera camera;
    camera.hasRotation = pass.valid;
    std::copy(pass.rotation, pass.rotation + 9, camera.rotation);
    camera.lensH = pass.lensH;
    camera.lensOfx = pass.offsetX;
    camera.lensOfy = pass.offsetY;
    camera.hasPosition = pass.hasPosition;
    std::copy(pass.position, pass.position + 3, camera.position);
    // The estimate's middle lies in world axes about the camera.
    camera.knowsFarHeight = pass.estimate.made;
    camera.farHeight = pass.estimate.y;
    camera.status = pass.reason;
    return camera;
}

void frameCamerasOf(const std::vector<PassCamera>& passes, std::vector<FrameCamera>& out)
{
    out.clear();
    for (const PassCamera& pass : passes)
        out.push_back(frameCameraOf(pass));
}

} // namespace qv
