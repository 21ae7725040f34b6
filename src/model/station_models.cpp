#include "model/station_models.h"

#include "model/model_pose.h"

namespace qv {

uint32_t addStationModels(std::vector<StationObject>& objects, std::vector<PlacedModel>& models, uint32_t maxModels)
{
    uint32_t added = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        StationObject& object = objects[i];
        if (!object.source || !object.drawn)
            continue;
        if (models.size() >= maxModels) {
            object.status = "more models than the backend draws a frame (SceneResolve::Caps::maxModels)";
            continue;
        }
        const ModelPackages::Package& package = *object.source;
        if (!package.asset || object.carrier < 0 || size_t(object.carrier) >= models.size())
            continue;
        const PlacedModel& carrier = models[size_t(object.carrier)];
        PlacedModel model = object.model;
        poseControls(package.description, *package.asset, nullptr, nullptr, model);
        model.group = carrier.group;
        model.drawnFrom = object.carrier;
        model.id = uint64_t(3) << 56 | (carrier.id >> 32 & 0xFF) << 48 | uint64_t(i & 0xFFFF) << 32 |
                   (carrier.id & 0xFFFFFFFFu);
        model.fitLod(package.description, object.camera, object.projection[0], object.projection[1]);
        models.push_back(std::move(model));
        ++added;
        object.status = "drawn from " + package.name;
    }
    return added;
}

} // namespace qv
