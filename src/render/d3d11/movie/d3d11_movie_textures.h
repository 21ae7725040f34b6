#pragma once
// The film on the Direct3D 11 device: the scan-out state kept from refresh to refresh, the
// dynamic textures the film's Y, Cb and Cr planes and the game's kept pixels are written
// into, and how many film pictures were drawn.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/movie/scan_out_plan.h"

#include <array>
#include <cstdint>

namespace qv {

struct MoviePlan;

class D3D11MovieTextures {
public:
    // The refresh's movie plan turned into the layers to draw at the offset in the target.
    ScanOutPlan& prepare(const MoviePlan& movie, int32_t offsetX, int32_t offsetY);
    // The plan's three planes written into their textures (made again when a size or format
    // changes), and its overlay unless it cannot be, when the plan drops it; false when a
    // plane cannot be written, and the picture held is let go.
    [[nodiscard]] bool write(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context& context, ScanOutPlan& plan);
    // The planes' views and the overlay's (null without one), in the order the film's
    // programs read them.
    std::array<plat::gfx::D3d11ShaderResourceView*, 4> views(bool overlay) const;
    // A film picture drawn, and how many were.
    void countPicture() { ++pictures_; }
    uint64_t pictures() const { return pictures_; }

private:
    // One of the film's planes or the overlay: a dynamic texture the CPU writes, its view
    // and its size and format.
    struct Texture {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        uint32_t width = 0, height = 0;
        plat::gfx::Format format = DXGI_FORMAT_UNKNOWN;
    };
    [[nodiscard]] static bool keep(plat::gfx::D3d11Device* device, Texture& texture, uint32_t width, uint32_t height,
                                   plat::gfx::Format format);
    bool uploadMovieOverlay(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context& context, const KeptPixels& image,
                            bool force);

    ScanOutState state_;
    std::array<Texture, 3> planes_;
    Texture overlay_;
    uint64_t pictures_ = 0;
};

} // namespace qv
