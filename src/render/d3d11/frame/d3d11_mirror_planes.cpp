// The planes that mirror the console's video memory at the internal scale: the colour the
// console's picture is drawn into, its depth and mask, and the depth resolved for reading.
#include "render/d3d11/frame/d3d11_mirror_planes.h"

#include "render/d3d11/device/d3d11_target_texture.h"
#include "render/d3d11/device/depth_formats.h"
#include "render/d3d11/frame/d3d11_depth_texture.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

} // namespace

D3D11MirrorPlanes::DepthRow D3D11MirrorPlanes::createDepthPlane(gfx::D3d11Device& device, uint32_t width,
                                                                uint32_t height, uint32_t samples)
{
    Made& planes = made_;
    const gfx::D3d11ViewDimension dimension = samples > 1 ? gfx::D3d11ViewDimension::Texture2DMs
                                                          : gfx::D3d11ViewDimension::Texture2D;
    for (int32_t row = 0; row < 2; ++row) {
        const DepthFormats& formats = kDepthRows[row];
        planes.depth.reset();
        planes.depthView.reset();
        planes.depthReadOnly.reset();
        planes.depthRead.reset();
        gfx::D3d11Texture2DDesc desc = depthTextureDesc(width, height, formats.texture, samples);
        bool readable = true;
        if (gfx::failed(device.createTexture2D(desc, nullptr, planes.depth))) {
            desc.bindFlags = gfx::kBindDepthStencil;
            readable = false;
            if (gfx::failed(device.createTexture2D(desc, nullptr, planes.depth)))
                continue;
        }
        gfx::D3d11ViewDesc view;
        view.format = formats.depth;
        view.dimension = dimension;
        if (gfx::failed(device.createDepthStencilView(*planes.depth, &view, planes.depthView))) {
            planes.depth.reset();
            continue;
        }
        view.readOnlyDepth = view.readOnlyStencil = true;
        if (gfx::failed(device.createDepthStencilView(*planes.depth, &view, planes.depthReadOnly)))
            planes.depthReadOnly.reset();
        if (readable) {
            gfx::D3d11ViewDesc read;
            read.format = formats.read;
            read.dimension = dimension;
            read.mipCount = 1;
            readable = !gfx::failed(device.createShaderResourceView(*planes.depth, &read, planes.depthRead));
        }
        DepthRow made{row, readable, readable ? "" : "the device would not let the depth plane be read"};
        if (row == 1)
            made.message = "24-bit fallback: the device would not make a float depth plane at this sample count" +
                           (readable ? std::string() : "; " + made.message);
        depthFormat_ = formats.depth;
        return made;
    }
    return {};
}

bool D3D11MirrorPlanes::make(gfx::D3d11Device* device, gfx::D3d11Context* context, uint32_t scale, uint32_t samples,
                             std::string* reason)
{
    const auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    release();
    if (!device || !context)
        return fail("cannot create the VRAM mirror");
    Made& planes = made_;
    const uint32_t width = 1024 * scale, height = 512 * scale;
    if (!makeTargetTexture(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, planes.mirror, planes.mirrorTarget,
                           &planes.mirrorRead, 1))
        return fail("cannot create the VRAM mirror");
    if (samples > 1 && !makeTargetTexture(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, planes.multisampled,
                                          planes.multisampledTarget, nullptr, samples))
        return fail("cannot create the multi-sampled mirror");
    const DepthRow depth = createDepthPlane(*device, width, height, samples > 1 ? samples : 1);
    depthStatus_ = depth.message;
    if (depth.row < 0)
        return fail("cannot create the depth and mask plane");
    planes.depthReadable = depth.readable;
    context->clearDepthStencilView(*planes.depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
    planes.bytes = (samples * (samples == 1 ? 4 * kMiB : 6 * kMiB) + 2 * kMiB) * scale * scale;
    remade_ = true;
    return true;
}

bool D3D11MirrorPlanes::makeResolvedPlane(gfx::D3d11Device* device, gfx::D3d11Context& context)
{
    Made& planes = made_;
    if (planes.resolved)
        return true;
    if (!planes.depthReadable || resolvedTried_ || !planes.mirror)
        return false;
    resolvedTried_ = true;
    const gfx::D3d11Texture2DDesc& mirror = planes.mirror->desc();
    if (!makeTargetTexture(device, mirror.width, mirror.height, DXGI_FORMAT_R32_FLOAT, planes.resolved,
                           planes.resolvedTarget, &planes.resolvedRead, 1)) {
        planes.resolved.reset();
        planes.resolvedTarget.reset();
        planes.resolvedRead.reset();
        depthStatus_ = depthStatus_.empty() ? "the device would not give us a resolved plane"
                                            : depthStatus_ + "; no resolved plane";
        return false;
    }
    const float zero[4] = {};
    context.clearRenderTargetView(*planes.resolvedTarget, zero);
    return true;
}

void D3D11MirrorPlanes::release()
{
    made_ = Made{};
    resolvedTried_ = false;
    remade_ = false;
    depthStatus_.clear();
    depthFormat_ = DXGI_FORMAT_UNKNOWN;
}

} // namespace qv
