// A picture of the world between two console frames, as the scheduled poses and the pictures'
// loop ask for one: the scene takes the host world's stage, and the console frame built last is
// drawn again, its models where that frame placed them and seen from its camera, since the
// world under them is that frame's; and shown where that frame drew its world.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame_input.h"

namespace qv {

void D3D11Renderer::Impl::takePose(const FrameInput& input)
{
    // Nothing to pose before a console frame has been built.
    if (!input.stage || frameRecord.framesBuilt() == 0 || builder.batches.empty())
        return;
    // The scene takes the world's stage for the pose; the frame built last stays the picture.
    builder.build(input, consoleDisplay(), frameSerial, scene, options, nullptr, *this);
    // The pose shows the world it drew: a title that draws into the buffer off display shows
    // its world there a refresh later, when the console's display turns to it.
    if (worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0) {
        displayX = worldRect.x0;
        displayY = worldRect.y0;
    }
    frameRecord.posed();
}

} // namespace qv
