// The frame's part in the layer plane: whether it collects the plane, the plane cleared for
// it, and the multisampled plane resolved once the frame's picture is finished.
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/device/d3d12_device_door.h"

namespace qv {

namespace {

constexpr float kNoLayer[4] = {0, 0, 0, 0};

} // namespace

void D3D12Renderer::Impl::clearLayerPlane(bool whole)
{
    D3D12LayerPlanes& made = sunPost.planes;
    D3D12Texture& plane = made.multisampled.resource ? made.multisampled : made.layer;
    const D3D12_RECT drawn = pictureInMirror();
    if (!plane.resource) {
        sunPost.clearing = "not at all - there is no plane";
        return;
    }
    if (!whole && drawn.right > drawn.left && drawn.bottom > drawn.top) {
        clearColourRects(gpu, plane, kNoLayer, {drawn});
        sunPost.clearing = "over the rectangle this frame drew into";
        return;
    }
    clearColourTarget(gpu, plane, kNoLayer);
    sunPost.clearing = "whole, because the plane was not collected last frame";
    ++sunPost.wholeClears;
}

void D3D12Renderer::Impl::startLayerCollection(bool radiance, bool drawsAnything)
{
    sunPost.collecting = (radiance || sunPost.stages.layer) && drawsAnything && makeLayerPlanes();
    if (sunPost.collecting)
        clearLayerPlane(!sunPost.collectedLast);
}

void D3D12Renderer::Impl::endLayerCollection(bool drawsAnything)
{
    D3D12SunPost& post = sunPost;
    if (post.collecting) {
        if (post.planes.multisampled.resource)
            gpu.resolveTexture(post.planes.layer, post.planes.multisampled, DXGI_FORMAT_R8_UNORM, 0);
        post.collected = post.collectedLast = true;
        post.collection.clear();
    } else {
        post.collected = post.collectedLast = false;
        post.collection = drawsAnything ? "not at all - the plane was not collected" : "nothing to collect";
    }
    post.collecting = false;
}

} // namespace qv
