// The renderer's side of variable-rate shading: the frame's decision from the device's
// facts, and the measurement of the finished world picture with its programs made once.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

void D3D12Renderer::Impl::decideShadingRates(bool vrsOn, bool advancedWorld)
{
    const D3D12DeviceFeatures& f = gpu.features();
    rateState.decide({vrsOn, f.shadingRateTier, f.shadingRateTile, advancedWorld, shadingRates.ratesMeasured()});
}

bool D3D12Renderer::Impl::makeVrsPrograms()
{
    const bool made = ratePrograms.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog());
    if (made)
        shadingRates.setPrograms(ratePrograms.program(0), ratePrograms.program(1));
    else
        shadingRates.programsFailed(ratePrograms.failure());
    return made;
}

void D3D12Renderer::Impl::measureShadingRates(D3D12Texture& picture, uint64_t serial, float vrsLevels)
{
    if (!gpu.device())
        return;
    if (!shadingRates.programsTried())
        static_cast<void>(makeVrsPrograms());
    const float levels[2] = {vrsLevels, vrsLevels / 3.0f};
    const uint64_t view = gpu.uploadConstants(viewConstants.data(), uint32_t(viewConstants.size()), 256);
    shadingRates.measure(gpu, drawState, picture, view, serial, levels, rateState);
}

} // namespace qv
