// The face of the hub the ground's verbs are handed: references to the hub's device, frame
// and shared states, and the hub itself for its steps.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

D3D11GroundFace D3D11Renderer::Impl::groundFace()
{
    return D3D11GroundFace{*this,
                           device,
                           context,
                           scene,
                           frameMap,
                           builder,
                           frameCounter,
                           options,
                           gpuTiming,
                           shaders,
                           mipChain,
                           skyTables.tables(),
                           skyTables.correctionView(),
                           blocks,
                           consoleBlend,
                           alphaBlend,
                           noColourBlend,
                           depthStates,
                           depthOff,
                           pointSampler,
                           linearSampler,
                           consoleRasterizer};
}

} // namespace qv
