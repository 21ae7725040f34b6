// The host interface's asks of each frame, and the picture the game is scanned out into
// when the interface shows it inside itself.
#include "render/d3d12/hud/d3d12_host_interface.h"

#include "render/frame_input.h"

#include <algorithm>

namespace qv {

void D3D12HostInterface::take(const FrameInput& input)
{
    x_ = input.pictureX;
    y_ = input.pictureY;
    width_ = input.pictureWidth;
    height_ = input.pictureHeight;
    inside_ = input.offscreen;
    draw_ = input.drawHostUi;
    referenceWidth_ = uint32_t(std::max(input.hostUiWidth, 0));
    referenceHeight_ = uint32_t(std::max(input.hostUiHeight, 0));
}

D3D12Texture* D3D12HostInterface::ensureInterfacePicture(D3D12Gpu& gpu)
{
    if (!inside_ || referenceWidth_ == 0 || referenceHeight_ == 0)
        return nullptr;
    if (picture_.resource && picture_.width == referenceWidth_ && picture_.height == referenceHeight_)
        return &picture_;
    picture_ = D3D12Texture();
    static constexpr float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3D12TextureDesc desc;
    desc.width = referenceWidth_;
    desc.height = referenceHeight_;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM; // the back buffer's
    desc.renderTarget = true;
    desc.shaderView = true;
    desc.clearColour = kOpaqueBlack;
    return gpu.createCommittedTexture(desc, picture_, nullptr) ? &picture_ : nullptr;
}

} // namespace qv
