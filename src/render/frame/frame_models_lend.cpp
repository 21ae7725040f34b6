#include "render/frame/frame_models_lend.h"

#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"

#include <memory>

namespace qv {

bool lendObjectCatalogue(SceneResolve& scene, ModelCatalogue* catalogue)
{
    ModelCatalogue* held = scene.objectModels ? scene.objectModels->catalogue : nullptr;
    if (held == catalogue)
        return false;
    scene.objectModels.reset();
    if (catalogue) {
        scene.objectModels = std::make_unique<SceneModels>();
        scene.objectModels->catalogue = catalogue;
    }
    return held != nullptr;
}

bool lentObjectModels(const SceneResolve& scene, CameraSource& camera, std::vector<PlacedModelView>& views,
                      std::vector<std::vector<NodeTransform>>& nodes)
{
    if (!scene.objectModels || !scene.objectModels->catalogue)
        return false;
    const SceneModels& models = *scene.objectModels;
    camera = models.camera;
    views.resize(models.placed.size());
    nodes.resize(models.placed.size());
    for (size_t i = 0; i < models.placed.size(); ++i) {
        views[i] = models.placed[i].view;
        nodes[i] = models.placed[i].nodes;
    }
    return true;
}

} // namespace qv
