#include "render/d3d12/rays/d3d12_check_depth_keep.h"

namespace qv {

namespace {

bool sameShape(const D3D12Texture& copy, const D3D12Texture& depth)
{
    return copy.resource && copy.width == depth.width && copy.height == depth.height && copy.samples == depth.samples &&
           copy.format == depth.format;
}

} // namespace

void keepCheckDepth(D3D12Gpu& gpu, D3D12Texture& depth, DXGI_FORMAT shaderFormat, RayDepthCheck& check, bool after)
{
    D3D12Texture& copy = after ? check.keptAfter : check.keptBefore;
    if (!after) {
        check.kept = false;
        check.keptFailure.clear();
    }
    if (!depth.resource || shaderFormat == DXGI_FORMAT_UNKNOWN)
        return;
    if (!sameShape(copy, depth)) {
        copy.reset();
        D3D12TextureDesc desc;
        desc.width = depth.width;
        desc.height = depth.height;
        desc.samples = depth.samples;
        desc.format = depth.format;
        desc.depth = true;
        desc.depthViewFormat = depth.depthViewFormat;
        desc.shaderView = true;
        desc.shaderViewFormat = shaderFormat;
        std::string why;
        if (!gpu.createCommittedTexture(desc, copy, &why)) {
            copy.reset();
            check.keptFailure = "the depth before and after its passes has no copy: " + why;
            return;
        }
    }
    gpu.copyTexture(copy, 0, 0, depth, nullptr);
    if (!after) {
        check.keptFence = gpu.lastSignaled() + 1;
        return;
    }
    check.kept = check.keptBefore.resource && check.keptFence == gpu.lastSignaled() + 1;
}

bool checkDepthKept(const RayDepthCheck& check, uint64_t fence)
{
    return check.kept && check.keptFence == fence;
}

} // namespace qv
