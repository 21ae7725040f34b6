#pragma once

// The poses the frame's placed models were drawn at the frame drawn before: once a frame the
// object list carries them into the models by each model's identity, and marks the models
// that have one; and the models put part of the way from those poses to their own, for a
// picture of the world between two frames.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class ObjectList;
struct FramePlacedModel;
struct PlacedModelView;
struct ResolvedModel;

// The placed models as the object list keeps their poses: identity, position, orientation
// row by row and scale.
std::vector<ResolvedModel> poseModelsOf(const std::vector<FramePlacedModel>& placed);
// Each view's previous pose is its model's carried one, when it had one.
void takePreviousPoses(const std::vector<ResolvedModel>& models, std::vector<FramePlacedModel>& placed);

// Begins the list's frame and carries the last drawn frame's poses into the placed models.
// cameraPosition may be null.
void carryModelPoses(ObjectList& list, std::vector<FramePlacedModel>& placed, uint64_t frameNumber,
                     const double* cameraPosition);

// A placed model's own pose as its frame built it.
struct PlacedPose {
    std::array<double, 3> position{};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1}; // column after column
    float scale = 1.0f;
};

PlacedPose placedPose(const PlacedModelView& view);

// The model put `share` (0 its previous pose, 1 its own) of the way from the pose it was drawn
// at the frame before to its own: the position and scale along the straight line, the basis
// along it and then made square again, each column as long as its own. A model without a
// previous pose takes its own.
void poseBetween(PlacedModelView& view, const PlacedPose& own, float share);

} // namespace qv
