// The frame's picture step asks for the targets of a picture of the frame's own and its two
// slots, and for a slot's picture copied into the other.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

namespace {

bool fail(std::string* reason, const std::string& status)
{
    if (reason)
        *reason = status;
    return false;
}

} // namespace

bool D3D11Renderer::Impl::ensureTarget(const TargetSize& size, std::string* reason)
{
    return pictureTargets.makePictureTargets(device.get(), size.width, size.height, std::max(options.msaa, 1u),
                                             planes.depthFormat() == DXGI_FORMAT_D24_UNORM_S8_UINT) ||
           fail(reason, pictureTargets.status());
}

bool D3D11Renderer::Impl::ensureTargetAt(unsigned index, const TargetSize& size, std::string* reason)
{
    return pictureTargets.makePictureSlot(device.get(), index, size.width, size.height, std::max(options.msaa, 1u)) ||
           fail(reason, pictureTargets.status());
}

bool D3D11Renderer::Impl::copyTarget(int from, int to, std::string* reason)
{
    return (from >= 0 && to >= 0 && context &&
            pictureTargets.copySlot(device.get(), *context, size_t(from), size_t(to), std::max(options.msaa, 1u))) ||
           fail(reason, pictureTargets.status());
}

} // namespace qv
