#include "render/frame/frame_model_poses.h"

#include "render/frame/frame_models_objects.h"
#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"

#include <algorithm>
#include <cmath>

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

PlacedPose placedPose(const PlacedModelView& view)
{
    return {view.position, view.basis, view.scale};
}

namespace {

// The basis with each column made unit length (a column of nothing left so).
std::array<float, 9> unitColumns(std::array<float, 9> basis)
{
    for (size_t column = 0; column < 3; ++column) {
        float* c = basis.data() + column * 3;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (length > 0.0f)
            for (size_t i = 0; i < 3; ++i)
                c[i] /= length;
    }
    return basis;
}

// The basis's three columns made square to one another, the first kept in its direction
// and the second in its plane, each as long as the same column of `lengths`.
void squareUp(std::array<float, 9>& basis, const std::array<float, 9>& lengths)
{
    float* x = basis.data();
    float* y = basis.data() + 3;
    float* z = basis.data() + 6;
    const auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto unit = [&dot](float* a) {
        const float length = std::sqrt(dot(a, a));
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i)
                a[i] /= length;
    };
    unit(x);
    const float along = dot(x, y);
    for (int i = 0; i < 3; ++i)
        y[i] -= along * x[i];
    unit(y);
    // The third column keeps its own side of the other two's plane.
    const float cross[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const float side = dot(cross, z) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
        z[i] = side * cross[i];
    for (size_t column = 0; column < 3; ++column) {
        const float* c = lengths.data() + column * 3;
        const float length = std::sqrt(dot(c, c));
        for (size_t i = 0; i < 3; ++i)
            basis[column * 3 + i] *= length;
    }
}

} // namespace

void poseBetween(PlacedModelView& view, const PlacedPose& own, float share)
{
    const float t = std::clamp(share, 0.0f, 1.0f);
    view.position = own.position;
    view.basis = own.basis;
    view.scale = own.scale;
    const PlacedModelView::PreviousPose& from = view.previous;
    if (!from.valid || t >= 1.0f)
        return;
    for (size_t k = 0; k < 3; ++k)
        view.position[k] = from.position[k] + (own.position[k] - from.position[k]) * double(t);
    // The axes' directions turned part of the way, then given their own lengths.
    const std::array<float, 9> a = unitColumns(from.rotation), b = unitColumns(own.basis);
    for (size_t k = 0; k < 9; ++k)
        view.basis[k] = a[k] + (b[k] - a[k]) * t;
    squareUp(view.basis, own.basis);
    view.scale = from.scale + (own.scale - from.scale) * t;
}

} // namespace qv
