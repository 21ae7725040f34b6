#pragma once
// The targets a picture of the frame's own is drawn into, and its two slots: made when the
// frame's picture step asks for them and kept while their size and sample count stay.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D11PictureTargets {
public:
    // A depth (readable when the device allows), and with multisampling a colour and a layer
    // target resolved into the slot; they follow the asked size and the sample count.
    struct Set {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> depth;
        plat::gfx::Ref<plat::gfx::D3d11DepthStencilView> depthView;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> depthRead;
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> colour;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> colourTarget;
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> layer;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> layerTarget;
        uint32_t width = 0, height = 0, samples = 0;
    };
    // A picture slot: the layer, the colour and, when the picture's depth can be read, a
    // copy of its depth, each a target that is also read.
    struct Slot {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> layer, colour, depthCopy;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> layerTarget, colourTarget, depthCopyTarget;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> layerRead, colourRead, depthCopyRead;
        uint32_t width = 0, height = 0, samples = 0;
    };
    static constexpr size_t kSlots = 2;

    // The picture's targets at the size and samples, their depth in the 24-bit family when
    // asked (else the float one); false, with none kept and the status saying why, for no
    // size or a refusal.
    [[nodiscard]] bool makePictureTargets(plat::gfx::D3d11Device* device, uint32_t width, uint32_t height,
                                          uint32_t samples, bool depth24);
    // A slot at the size and samples, with a depth copy while the picture's depth can be
    // read; false, the status saying why, for no such slot or a refusal.
    [[nodiscard]] bool makePictureSlot(plat::gfx::D3d11Device* device, size_t slot, uint32_t width, uint32_t height,
                                       uint32_t samples);
    // Slot `to` made at slot `from`'s size, and its colour and layer copied into it.
    [[nodiscard]] bool copySlot(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context& context, size_t from,
                                size_t to, uint32_t samples);
    // Lets every target go, with the status.
    void release();

    const Set& set() const { return set_; }
    const Slot& slot(size_t index) const { return slots_[index]; }
    // Why the last making failed; empty after one that worked.
    const std::string& status() const { return status_; }

private:
    Set set_;
    std::array<Slot, kSlots> slots_;
    std::string status_;
};

} // namespace qv
