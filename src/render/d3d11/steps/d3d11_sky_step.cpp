// The frame's atmosphere step: the sky's block uploaded, and the physical sky's tables
// prepared with the renderer's programs, states and sky block.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

void D3D11Renderer::Impl::uploadAtmoBlock()
{
    AtmoConstants block = scene.atmosphere.constants;
    block.atmoTransport[3] = 0.0f;
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Atmo)].get(), &block, sizeof block);
}

void D3D11Renderer::Impl::prepareAtmosphere()
{
    if (!device || !context)
        return;
    const D3D11SkyDraw draw{*device,
                            *context,
                            states.programs[size_t(DeviceProgram::BlitVs)].get(),
                            states.programs[size_t(DeviceProgram::AtmoTransmittancePs)].get(),
                            states.programs[size_t(DeviceProgram::AtmoSkyPs)].get(),
                            states.programs[size_t(DeviceProgram::AtmoAirPs)].get(),
                            states.blocks[size_t(ConsoleBlock::Atmo)].get(),
                            states.linearSampler.get(),
                            states.consoleRasterizer.get(),
                            states.consoleBlend[0].get(),
                            states.depthOff.get(),
                            [this](plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length) {
                                uploadBuffer(buffer, bytes, length);
                            }};
    skyTables.prepare(draw, scene.atmosphere);
}

} // namespace qv
