#pragma once

// The atmosphere on the Direct3D 11 device: the table textures the shaders bake the model
// into and read it back from, and the upload of the stage's constant block.

#include "platform/gfx/d3d11_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct AtmoStage;

// A table the shaders draw into and sample: one level of four floats a texel, with its
// target and shader views.
struct AtmoTableTexture {
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
    plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
};

// False, with nothing made, when the device refuses the texture; the views are asked for
// only once it exists.
[[nodiscard]] bool makeAtmoTableTexture(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height,
                                        AtmoTableTexture& out);

// The backend's tables: the transmittance (256 x 128), two sky views (256 x 256), the
// multiple scattering (32 x 32) and the two transport tables (32 x 4096).
struct AtmoTables {
    // The tables by their place in the list.
    enum Index : size_t { transmittance, sky, skySurface, multiScattering, airLight, airTransmittance };
    static constexpr size_t count = 6;
    static constexpr uint32_t sizes[count][2] = {{256, 128}, {256, 256}, {256, 256}, {32, 32}, {32, 4096}, {32, 4096}};
    std::array<AtmoTableTexture, count> tables;
};

// Makes every table, or none with the reason.
[[nodiscard]] bool makeAtmoTables(plat::gfx::D3d11Device& device, AtmoTables& out, std::string& reason);

// Writes the stage's block, taken at the fit's altitude, into the "Atmo" constant buffer.
void uploadAtmoConstants(plat::gfx::D3d11Context& context, plat::gfx::D3d11Buffer& buffer, const AtmoStage& stage);

} // namespace qv
