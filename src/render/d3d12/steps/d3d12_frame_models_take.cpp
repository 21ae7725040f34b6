// The hand-over of the frame's object models to the model pass: the placed models the
// packages lent, the camera the frame's world is seen from and the lamps they carried; the
// paints they wear are queued to be made.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame/frame_models_lend.h"

namespace qv {

void D3D12Renderer::Impl::takeObjectModels()
{
    frameLamps.take(resolve.objectModels.get(), resolve.stage);
    CameraSource camera;
    if (!lentObjectModels(resolve, camera, objectModels.placed, objectModels.nodes))
        return;
    objectModels.changed();
    // The paints the placed models wear are made at the frame's end, ahead of their draws.
    if (models)
        for (const PlacedModelView& placed : objectModels.placed)
            models->queuePaint(placed.paint);
    // A frame without a camera of its own leaves the one the frame's steps project by.
    if (camera.positioned)
        modelCamera = camera;
}

void D3D12Renderer::Impl::lendCatalogue(ModelCatalogue* catalogue)
{
    // What was taken points into the catalogue that was lent.
    if (lendObjectCatalogue(resolve, catalogue)) {
        objectModels.clear();
        frameLamps.clear();
    }
}

} // namespace qv
