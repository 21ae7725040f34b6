// The planes that mirror the console's video memory at the internal scale: the colour the
// console's picture is drawn into, its depth and mask, and the depth resolved for reading.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/frame/sun_post_frame.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

} // namespace

D3D11Renderer::Impl::DepthPlaneRow D3D11Renderer::Impl::createDepthPlane(uint32_t width, uint32_t height,
                                                                         bool multisampled)
{
    const uint32_t samples = multisampled ? std::max(options.msaa, 1u) : 1u;
    const gfx::D3d11ViewDimension dimension = multisampled ? gfx::D3d11ViewDimension::Texture2DMs
                                                           : gfx::D3d11ViewDimension::Texture2D;
    for (int32_t row = 0; row < 2; ++row) {
        const DepthFormats& formats = kDepthRows[row];
        planes.depth.reset();
        planes.depthView.reset();
        planes.depthReadOnly.reset();
        planes.depthRead.reset();
        gfx::D3d11Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = formats.texture;
        desc.sampleCount = samples;
        desc.bindFlags = gfx::kBindDepthStencil | gfx::kBindShaderResource;
        bool readable = true;
        if (gfx::failed(device->createTexture2D(desc, nullptr, planes.depth))) {
            desc.bindFlags = gfx::kBindDepthStencil;
            readable = false;
            if (gfx::failed(device->createTexture2D(desc, nullptr, planes.depth)))
                continue;
        }
        gfx::D3d11ViewDesc view;
        view.format = formats.depth;
        view.dimension = dimension;
        if (gfx::failed(device->createDepthStencilView(*planes.depth, &view, planes.depthView))) {
            planes.depth.reset();
            continue;
        }
        view.readOnlyDepth = view.readOnlyStencil = true;
        if (gfx::failed(device->createDepthStencilView(*planes.depth, &view, planes.depthReadOnly)))
            planes.depthReadOnly.reset();
        if (readable) {
            gfx::D3d11ViewDesc read;
            read.format = formats.read;
            read.dimension = dimension;
            read.mipCount = 1;
            readable = !gfx::failed(device->createShaderResourceView(*planes.depth, &read, planes.depthRead));
        }
        DepthPlaneRow made{row, readable, readable ? "" : "the device would not let the depth plane be read"};
        if (row == 1)
            made.message = "24-bit fallback: the device would not make a float depth plane at this sample count" +
                           (readable ? std::string() : "; " + made.message);
        depthPlaneFormat = formats.depth;
        return made;
    }
    return {};
}

bool D3D11Renderer::Impl::createPlanes(std::string* reason)
{
    const auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (context)
        context->setRenderTargets(0, nullptr, nullptr);
    planes = Planes{};
    // What was resolved into the former planes is gone with them.
    depthResolves.forget();
    layerPlanes.release();
    depthPlaneFormat = DXGI_FORMAT_UNKNOWN;
    if (!device)
        return fail("cannot create the VRAM mirror");
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t samples = std::max(options.msaa, 1u);
    const uint32_t width = 1024 * scale, height = 512 * scale;
    if (!makeTargetTexture(device.get(), width, height, DXGI_FORMAT_B8G8R8A8_UNORM, planes.mirror, planes.mirrorTarget,
                           &planes.mirrorRead, 1))
        return fail("cannot create the VRAM mirror");
    if (samples > 1 && !makeTargetTexture(device.get(), width, height, DXGI_FORMAT_B8G8R8A8_UNORM, planes.multisampled,
                                          planes.multisampledTarget, nullptr, samples))
        return fail("cannot create the multi-sampled mirror");
    const DepthPlaneRow depth = createDepthPlane(width, height, samples > 1);
    planes.depthStatus = depth.message;
    if (depth.row < 0)
        return fail("cannot create the depth and mask plane");
    planes.depthReadable = depth.readable;
    context->clearDepthStencilView(*planes.depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
    planes.bytes = (samples * (samples == 1 ? 4 * kMiB : 6 * kMiB) + 2 * kMiB) * scale * scale;
    planes.remade = true;
    return true;
}

bool D3D11Renderer::Impl::makeResolvedPlane()
{
    if (planes.resolved)
        return true;
    if (!planes.depthReadable || planes.resolvedTried || !planes.mirror)
        return false;
    planes.resolvedTried = true;
    const gfx::D3d11Texture2DDesc& mirror = planes.mirror->desc();
    if (!makeTargetTexture(device.get(), mirror.width, mirror.height, DXGI_FORMAT_R32_FLOAT, planes.resolved,
                           planes.resolvedTarget, &planes.resolvedRead, 1)) {
        planes.resolved.reset();
        planes.resolvedTarget.reset();
        planes.resolvedRead.reset();
        planes.depthStatus = planes.depthStatus.empty() ? "the device would not give us a resolved plane"
                                                        : planes.depthStatus + "; no resolved plane";
        return false;
    }
    const float zero[4] = {};
    context->clearRenderTargetView(*planes.resolvedTarget, zero);
    return true;
}

bool D3D11Renderer::Impl::makeLayerPlanes()
{
    const auto [baseWidth, baseHeight] = bloomBase(scene, displayRect(), options.internalScale);
    return layerPlanes.fit(device.get(), context.get(), baseWidth, baseHeight, std::max(options.internalScale, 1u),
                           std::max(options.msaa, 1u));
}

} // namespace qv
