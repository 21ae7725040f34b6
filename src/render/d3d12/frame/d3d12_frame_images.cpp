// The pictures a frame made, handed back to the device layer's pool.
#include "render/d3d12/frame/d3d12_frame_images.h"

namespace qv {

void D3D12FrameImages::returnAll(D3D12Gpu& gpu)
{
    for (auto& image : images_)
        gpu.poolTexture(std::move(*image));
    images_.clear();
}

} // namespace qv
