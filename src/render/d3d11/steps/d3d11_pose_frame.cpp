// A picture of the world between two console frames, as the scheduled poses ask for one: the
// console frame built last is drawn again with its models where the world stood at the pose's
// time between that frame and the one drawn before it, and shown where that frame drew its
// world.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame_input.h"
#include "render/model_pass/placed_sphere.h"

namespace qv {

void D3D11Renderer::Impl::takePose(const FrameInput& input)
{
    // Nothing to pose before a console frame has been built.
    if (!input.stage || framesBuilt == 0 || builder.batches.empty() || builtPoses.size() != frameModels.placed.size())
        return;
    // How far the pose stands from the frame drawn before (0) to the frame built last (1),
    // a refresh apart on the world's clock.
    const float share = float(input.worldTime - (double(lastConsoleFrame) - 1.0));
    // Each model's sphere moves with it.
    for (size_t i = 0; i < builtPoses.size(); ++i) {
        poseBetween(frameModels.placed[i].view, builtPoses[i], share);
        fitPlacedSphere(frameModels.placed[i].view, frameModels.placed[i].nodes);
    }
    // The pose shows the world it drew: a title that draws into the buffer off display shows
    // its world there a refresh later, when the console's display turns to it.
    if (worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0) {
        displayX = worldRect.x0;
        displayY = worldRect.y0;
    }
    framePending = true;
    quietFrame = false;
}

} // namespace qv
