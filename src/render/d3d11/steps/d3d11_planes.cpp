// The planes the frame draws the console's video memory into, made again for the scale and
// samples in force, and the layer planes sized from the frame's picture.
#include "render/d3d11/d3d11_impl.h"
#include "render/frame/sun_post_frame.h"

namespace qv {

bool D3D11Renderer::Impl::createPlanes(std::string* reason)
{
    if (context)
        context->setRenderTargets(0, nullptr, nullptr);
    // What was resolved into the former planes is gone with them.
    depthResolves.forget();
    layerPlanes.releaseLayerPlanes();
    return planes.make(device.get(), context.get(), std::max(options.internalScale, 1u), std::max(options.msaa, 1u),
                       reason);
}

bool D3D11Renderer::Impl::makeLayerPlanes()
{
    const auto [baseWidth, baseHeight] = bloomBase(scene, displayRect(), options.internalScale);
    return layerPlanes.fit(device.get(), context.get(), baseWidth, baseHeight, std::max(options.internalScale, 1u),
                           std::max(options.msaa, 1u));
}

} // namespace qv
