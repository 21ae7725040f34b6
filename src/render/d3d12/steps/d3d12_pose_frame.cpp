// A picture of the world between two console frames, as the scheduled poses and the pictures'
// loop ask for one: the scene takes the host world's stage, and the picture on display stays
// the console frame built last, whose world is the one under the title's models.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame_input.h"

namespace qv {

void D3D12Renderer::Impl::takePose(const FrameInput& input)
{
    // Nothing to pose before a console frame has been built.
    if (!input.stage || frameFlow.built() == 0 || builder.batches.empty())
        return;
    builder.build(input, consoleDisplay(), frameFlow.hooked(), resolve, planes.options(), nullptr, *this);
}

} // namespace qv
