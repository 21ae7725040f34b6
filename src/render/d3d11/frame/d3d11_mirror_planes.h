#pragma once
// The planes that mirror the console's video memory at the internal scale: its colour (and
// with several samples the multisampled colour drawn into), the depth and mask plane, and
// the plane its depth is resolved into on first need.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D11MirrorPlanes {
public:
    struct Made {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> mirror, multisampled, depth, resolved;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> mirrorTarget, multisampledTarget, resolvedTarget;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> mirrorRead, depthRead, resolvedRead;
        plat::gfx::Ref<plat::gfx::D3d11DepthStencilView> depthView, depthReadOnly;
        bool depthReadable = false;
        uint64_t bytes = 0; // an estimate of the planes' memory
    };
    // The depth plane's formats tried in order: which one was made, whether it can be read,
    // and what the report says of it.
    struct DepthRow {
        int32_t row = -1; // 0 the float plane, 1 the 24-bit one, -1 none made
        bool readable = false;
        std::string message;
    };

    // The mirror, the multisampled mirror and the depth plane for the scale and samples,
    // the depth cleared; false with the reason when one fails.
    [[nodiscard]] bool make(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context* context, uint32_t scale,
                            uint32_t samples, std::string* reason);
    // The depth plane of the size and samples, in the first format row the device makes.
    DepthRow createDepthPlane(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height, uint32_t samples);
    // The resolved plane, tried once for each set of planes and only over a readable depth.
    [[nodiscard]] bool makeResolvedPlane(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context& context);
    void release();

    // The scene hook reseeds the mirror after the planes were made again or the console's
    // memory was taken afresh.
    void owesReseed() { remade_ = true; }
    bool reseedOwed() const { return remade_; }
    void reseeded() { remade_ = false; }

    const Made& made() const { return made_; }
    // Why the depth plane is not the float one or cannot be read; empty when it is both.
    const std::string& depthStatus() const { return depthStatus_; }
    // The depth plane's depth format; unknown while there is none.
    plat::gfx::Format depthFormat() const { return depthFormat_; }

private:
    Made made_;
    bool resolvedTried_ = false;
    bool remade_ = false;
    std::string depthStatus_;
    plat::gfx::Format depthFormat_ = DXGI_FORMAT_UNKNOWN;
};

} // namespace qv
