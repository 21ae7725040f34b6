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
                           states.mipChain,
                           skyTables.tables(),
                           skyTables.correctionView(),
                           states.blocks,
                           states.consoleBlend,
                           states.alphaBlend,
                           states.noColourBlend,
                           states.depthStates,
                           states.depthOff,
                           states.pointSampler,
                           states.linearSampler,
                           states.consoleRasterizer};
}

} // namespace qv
