#include "render/frame/frame_rect_copy.h"

#include <algorithm>
#include <array>

namespace qv {

using namespace plat::gfx;

Ref<D3d11ShaderResourceView> FrameRectCopy::copyFrameRect(D3d11Device& device, D3d11Context& context,
                                                          FrameTarget& target, const int32_t rect[4])
{
    if (held && view && frame == target.frame && std::equal(rect, rect + 4, copied))
        return view;
    if (!target.picture || rect[0] >= rect[2] || rect[1] >= rect[3])
        return {};

    // The copy must not read a target still bound for drawing.
    const D3d11BoundState& bound = context.bound();
    const std::array<Ref<D3d11RenderTargetView>, kTargetSlots> targets = bound.renderTargets;
    const Ref<D3d11DepthStencilView> depth = bound.depthStencil;
    context.setRenderTargets(0, nullptr, nullptr);
    if (target.resolvePending && target.multisampled) {
        context.resolveSubresource(*target.picture, 0, *target.multisampled, 0, target.picture->desc().format);
        target.resolvePending = false;
    }

    const uint32_t k = std::max<uint32_t>(target.scale, 1);
    const uint32_t width = k * uint32_t(rect[2] - rect[0]);
    const uint32_t height = k * uint32_t(rect[3] - rect[1]);
    Ref<D3d11ShaderResourceView> result;
    if (!texture || texture->desc().width != width || texture->desc().height != height) {
        texture.reset();
        view.reset();
        held = false;
        D3d11Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.bindFlags = kBindShaderResource;
        if (failed(device.createTexture2D(desc, nullptr, texture)) ||
            failed(device.createShaderResourceView(*texture, nullptr, view))) {
            texture.reset();
            view.reset();
        } else {
            ++textureMakes;
        }
    }
    if (texture) {
        // The part of the rectangle that lies on the frame's picture, at its place in the copy.
        const D3d11Texture2DDesc& picture = target.picture->desc();
        auto edge = [k](int32_t at, uint32_t limit) {
            return uint32_t(std::clamp<int64_t>(int64_t(k) * at, 0, limit));
        };
        const Box box{edge(rect[0], picture.width), edge(rect[1], picture.height), 0,
                      edge(rect[2], picture.width), edge(rect[3], picture.height), 1};
        if (box.left < box.right && box.top < box.bottom)
            context.copySubresourceRegion(*texture, 0, uint32_t(int64_t(box.left) - int64_t(k) * rect[0]),
                                          uint32_t(int64_t(box.top) - int64_t(k) * rect[1]), 0, *target.picture, 0,
                                          &box);
        frame = target.frame;
        std::copy(rect, rect + 4, copied);
        held = true;
        ++copies;
        result = view;
    }

    uint32_t count = 0;
    for (uint32_t i = 0; i < kTargetSlots; ++i)
        if (targets[i])
            count = i + 1;
    std::array<D3d11RenderTargetView*, kTargetSlots> raw{};
    for (uint32_t i = 0; i < count; ++i)
        raw[i] = targets[i].get();
    context.setRenderTargets(count, raw.data(), depth.get());
    return result;
}

} // namespace qv
