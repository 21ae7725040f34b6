#include "render/frame/frame_model_poses.h"

#include "render/frame/frame_models_objects.h"
#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"

#include <algorithm>

namespace qv {

std::vector<ResolvedModel> poseModelsOf(const std::vector<FramePlacedModel>& placed)
{
    std::vector<ResolvedModel> models(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const PlacedModelView& view = placed[i].view;
        ResolvedModel& model = models[i];
        model.identity = placed[i].identity;
        std::copy(view.position.begin(), view.position.end(), model.position);
        // The basis holds the model's axes column after column; the pose keeps it row by row.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                model.orientation[row * 3 + column] = view.basis[size_t(column * 3 + row)];
        model.scale = view.scale;
    }
    return models;
}

void takePreviousPoses(const std::vector<ResolvedModel>& models, std::vector<FramePlacedModel>& placed)
{
    for (size_t i = 0; i < std::min(models.size(), placed.size()); ++i) {
        const ResolvedModel& model = models[i];
        PlacedModelView::PreviousPose& previous = placed[i].view.previous;
        previous = PlacedModelView::PreviousPose{};
        previous.valid = model.hasPrevious;
        if (!model.hasPrevious)
            continue;
        std::copy(model.previousPosition, model.previousPosition + 3, previous.position.begin());
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                previous.rotation[size_t(column * 3 + row)] = model.previousPose[row * 3 + column];
        previous.scale = model.previousPose[9];
    }
}

void carryModelPoses(ObjectList& list, std::vector<FramePlacedModel>& placed, uint64_t frameNumber,
                     const double* cameraPosition)
{
    list.dropPlaced();
    std::vector<ResolvedModel> models = poseModelsOf(placed);
    list.carryPoses(models, frameNumber, cameraPosition);
    takePreviousPoses(models, placed);
}

} // namespace qv
