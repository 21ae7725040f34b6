#pragma once
// The programs, constant blocks and console states the Direct3D 11 device is made with, and
// the mip chain's programs: made once a device, bound by the frame's steps.

#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/device/d3d11_mip_chain.h"
#include "render/d3d11/device/d3d11_state_tables.h"

#include <array>
#include <cstdint>

namespace qv {

// The programs made with the device, by their place in the program table.
enum class DeviceProgram : uint8_t {
    ConsoleVs,
    ConsolePs,
    BlitVs,
    BlitPs,
    OutputPs,
    Blit24Ps,
    MovieVs,
    MoviePs,
    MovieOverlayPs,
    CoverageClearPs,
    AtmoTransmittancePs,
    AtmoSkyPs,
    AtmoAirPs,
    DepthFullVs,
    DepthResolveMsPs,
    DepthResolveOnePs,
    DepthDistancePs,
    DepthGridPs,
    OutputVs,
    SkyPs,
    SunPs,
    Count
};

struct D3D11DeviceStates {
    // The device's programs, by DeviceProgram, and the constant blocks, by ConsoleBlock.
    std::array<plat::gfx::Ref<plat::gfx::D3d11Shader>, size_t(DeviceProgram::Count)> programs;
    std::array<plat::gfx::Ref<plat::gfx::D3d11Buffer>, size_t(ConsoleBlock::Count)> blocks;
    // The console vertices' layout, the console's blend, depth, rasterizer and sampler states,
    // and the movie overlay's blend.
    plat::gfx::Ref<plat::gfx::D3d11InputLayout> consoleLayout;
    std::array<plat::gfx::Ref<plat::gfx::D3d11BlendState>, kConsoleBlendModes> consoleBlend;
    std::array<plat::gfx::Ref<plat::gfx::D3d11BlendState>, kConsoleBlendModes> alphaBlend;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> noColourBlend;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> movieOverlayBlend;
    std::array<plat::gfx::Ref<plat::gfx::D3d11DepthStencilState>, kDepthStencilStates> depthStates;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilState> depthOff;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> consoleRasterizer;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> pointSampler;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> linearSampler;
    D3D11MipChain mipChain;
};

} // namespace qv
