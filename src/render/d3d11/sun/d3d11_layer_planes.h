#pragma once
// The layer plane the frame's layer effects are collected in (drawn into multisampled first
// with several samples), and the bloom chain and the shaft buffer at the bloom base they
// are spread through; with how the plane was last cleared, for the renderer report.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/display/frame_ledger.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D11LayerPlanes {
public:
    // A colour plane of the layer effects (a bloom level or the shaft buffer).
    struct ColourPlane {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> read;
        uint32_t width = 0, height = 0;
    };
    struct Made {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> layer, multisampled;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> layerTarget, multisampledTarget;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> layerRead;
        std::array<ColourPlane, 6> bloom;
        ColourPlane shafts;
        uint32_t baseWidth = 0, baseHeight = 0, scale = 0, samples = 0;
    };

    // The planes for the bloom base, the internal scale and the samples, made cleared and
    // kept while they stay; false, with none kept and the status saying why, when the device
    // refuses one.
    [[nodiscard]] bool fit(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context* context, uint32_t baseWidth,
                           uint32_t baseHeight, uint32_t scale, uint32_t samples);
    // Lets the planes go; why the last making failed stays.
    void releaseLayerPlanes();
    // Clears the plane the frame collects its layers in: over the rectangle the frame drew
    // into, or whole when the plane was not collected last frame.
    void clearLayerPlane(plat::gfx::D3d11Context* context, const LedgerRect& drawn, bool whole);
    // The multisampled plane resolved into the layer plane, after a frame collected it.
    void resolve(plat::gfx::D3d11Context& context);
    // A drawn frame that did not collect its layers left the plane as it was.
    void noteNotCollected() { clearText_ = "not at all - the plane was not collected"; }

    // The plane the frame's layers are drawn into with the samples in force.
    plat::gfx::D3d11RenderTargetView* drawTarget(uint32_t samples) const
    {
        return samples > 1 && made_.multisampledTarget ? made_.multisampledTarget.get() : made_.layerTarget.get();
    }
    const Made& made() const { return made_; }
    const std::string& status() const { return status_; }
    const char* clearText() const { return clearText_; }
    uint64_t wholeClears() const { return wholeClears_; }

private:
    bool makeColourPlane(plat::gfx::D3d11Device* device, ColourPlane& plane, uint32_t width, uint32_t height);

    Made made_;
    std::string status_;
    const char* clearText_ = "not at all - there is no plane";
    uint64_t wholeClears_ = 0;
};

} // namespace qv
