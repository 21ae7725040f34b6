// The picture steps of a frame: the world drawn in radiance carried into its composed
// picture and into the mirror where the title drew that world, the world's shading rates
// measured from it, and a frame's picture of its own put into the mirror at its end.
#include "render/d3d12/steps/d3d12_mirror_pictures.h"

#include "render/d3d12/d3d12_impl.h"

#include <algorithm>

namespace qv {

std::array<float, 4> mirrorBlitRect(const DisplayMap& picture, const LedgerRect& at)
{
    const float width = std::max(picture.sourceWidth(), 1e-6f);
    const float height = std::max(picture.sourceHeight(), 1e-6f);
    return {(float(at.x0) - picture.sourceLeft()) * 1024.0f / width,
            (float(at.y0) - picture.sourceTop()) * 512.0f / height, float(at.x1 - at.x0) * 1024.0f / width,
            float(at.y1 - at.y0) * 512.0f / height};
}

namespace {

D3D12_RECT wholeRectOf(const D3D12Texture& texture)
{
    return {0, 0, LONG(texture.width), LONG(texture.height)};
}

} // namespace

LedgerRect D3D12Renderer::Impl::pictureRect() const
{
    // A title that draws into the buffer off display draws its world there, shown a refresh
    // later when the display turns to it: its picture belongs to that rectangle.
    if (worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0)
        return worldRect;
    return displayRect();
}

D3D12_RECT D3D12Renderer::Impl::pictureInMirror() const
{
    const DisplayMap mirror = videoMemoryMap(std::max(planes.options().internalScale, 1u));
    const LedgerRect at = pictureRect();
    const DisplayMap::TargetRect r = mirror.toTargetRect(at.x0, at.y0, at.x1, at.y1);
    return {r.left, r.top, r.right, r.bottom};
}

bool D3D12Renderer::Impl::pictureCoversWorldInMirror() const
{
    const D3D12PictureSlot& slot = pictureTargets.slots[std::min(frameDestination.slot, 1u)];
    const bool multisampled = planes.options().msaa > 1;
    const D3D12Texture& composed = multisampled ? pictureTargets.set.colour : slot.colour;
    return pictureToPlace && slot.colour.resource && composed.resource;
}

void D3D12Renderer::Impl::placeWorldInMirror(bool intoMirror)
{
    D3D12PictureSlot& slot = pictureTargets.slots[std::min(frameDestination.slot, 1u)];
    PictureTargetSet& main = pictureTargets.set;
    const bool multisampled = planes.options().msaa > 1;
    if (multisampled && !frameDestination.worldCarried && main.linearColour.resource && slot.linearColour.resource)
        gpu.resolveTexture(slot.linearColour, main.linearColour, DXGI_FORMAT_R16G16B16A16_FLOAT, 0);
    D3D12Texture& world = slot.linearColour;
    const D3D12Program* scene = programSet.program(0, "bpsScene");
    if (!world.resource || !scene) {
        bindFrameConstants();
        return;
    }
    // The display mapping reads the atmosphere and the frame's view constants.
    bindModelViewConstants();
    D3D12Texture& composed = multisampled ? main.colour : slot.colour;
    const float whole[4] = {0, 0, 1024, 512};
    if (composed.resource)
        static_cast<void>(drawPicture(composed, wholeRectOf(composed), world, whole, scene));
    ++worldsPlaced;
    if (intoMirror) {
        const std::array<float, 4> area = mirrorBlitRect(frameDestination.pictureMap, pictureRect());
        D3D12Texture& mirror = multisampled && planes.msaaMirror.resource ? planes.msaaMirror : planes.vramMirror;
        static_cast<void>(drawPicture(mirror, pictureInMirror(), world, area.data(), scene));
        mirrorNeedsResolve = mirrorNeedsResolve || &mirror == &planes.msaaMirror;
    }
    bindFrameConstants();
}

void D3D12Renderer::Impl::finishWorldStep(bool recordsFollow)
{
    if (!frameRadiance)
        return;
    frameRadiance = false;
    placeWorldInMirror(recordsFollow || !pictureCoversWorldInMirror());
    if (planes.options().vrs) {
        D3D12PictureSlot& slot = pictureTargets.slots[std::min(frameDestination.slot, 1u)];
        if (slot.linearColour.resource)
            measureShadingRates(slot.linearColour, frameFlow.built(), planes.options().vrsLevels);
        bindFrameConstants();
    }
}

void D3D12Renderer::Impl::placePictureInMirror()
{
    if (!pictureToPlace)
        return;
    pictureToPlace = false;
    timing.probe("picture: the modern world");
    D3D12PictureSlot& slot = pictureTargets.slots[std::min(frameDestination.slot, 1u)];
    PictureTargetSet& main = pictureTargets.set;
    const bool multisampled = planes.options().msaa > 1;
    if (multisampled && main.colour.resource && slot.colour.resource)
        gpu.resolveTexture(slot.colour, main.colour, DXGI_FORMAT_B8G8R8A8_UNORM, 0);
    timing.probe("picture: resolved for the mirror");
    if (slot.colour.resource) {
        const std::array<float, 4> area = mirrorBlitRect(frameDestination.pictureMap, pictureRect());
        D3D12Texture& mirror = multisampled && planes.msaaMirror.resource ? planes.msaaMirror : planes.vramMirror;
        static_cast<void>(drawPicture(mirror, pictureInMirror(), slot.colour, area.data(), nullptr));
        mirrorNeedsResolve = mirrorNeedsResolve || &mirror == &planes.msaaMirror;
        ++picturesPlaced;
    }
    timing.probe("picture: into the mirror");
    bindFrameConstants();
}

} // namespace qv
