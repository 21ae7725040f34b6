// The advanced sun's layer planes let go, so that the frame's targets are made again.
#include "render/d3d12/sun/d3d12_sun_post.h"

namespace qv {

void D3D12LayerPlanes::drop()
{
    layer.reset();
    multisampled.reset();
    for (D3D12Texture& level : bloom)
        level.reset();
    shafts.reset();
    atPictureSize.reset();
    baseWidth = baseHeight = scale = samples = 0;
    shaftsBlack = bloomBlack = false;
}

} // namespace qv
