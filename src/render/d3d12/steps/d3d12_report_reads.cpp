// The small reads of the renderer's state that its reports make, each a read and nothing more.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

bool D3D12Renderer::Impl::displayIsHeldPicture() const
{
    return resolve.pictures.classifyRect(displayRect()) >= 0;
}

bool D3D12Renderer::Impl::motionVectorsOn() const
{
    const RendererOptions& o = planes.options();
    const bool dlss = o.upscaler == Upscaler::dlss && streamline.dlssReady();
    return o.depth && (o.motionVectors || o.motionShow != 0 || dlss);
}

} // namespace qv
