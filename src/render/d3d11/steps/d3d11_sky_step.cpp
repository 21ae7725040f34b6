// The frame's atmosphere step: the sky's block uploaded, and the physical sky's tables
// prepared with the renderer's programs, states and sky block.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

void D3D11Renderer::Impl::uploadAtmoBlock()
{
    AtmoConstants block = scene.atmosphere.constants;
    block.atmoTransport[3] = 0.0f;
    uploadBuffer(blocks[size_t(ConsoleBlock::Atmo)].get(), &block, sizeof block);
}

void D3D11Renderer::Impl::prepareAtmosphere()
{
    if (!device || !context)
        return;
    const D3D11SkyDraw draw{*device,
                            *context,
                            programs[size_t(DeviceProgram::BlitVs)].get(),
                            programs[size_t(DeviceProgram::AtmoTransmittancePs)].get(),
                            programs[size_t(DeviceProgram::AtmoSkyPs)].get(),
                            programs[size_t(DeviceProgram::AtmoAirPs)].get(),
                            blocks[size_t(ConsoleBlock::Atmo)].get(),
                            linearSampler.get(),
                            consoleRasterizer.get(),
                            consoleBlend[0].get(),
                            depthOff.get(),
                            [this](plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length) {
                                uploadBuffer(buffer, bytes, length);
                            }};
    skyTables.prepare(draw, scene.atmosphere);
}

} // namespace qv
