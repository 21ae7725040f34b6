#pragma once

// The poses the frame's placed models were drawn at the frame drawn before: once a frame the
// object list carries them into the models by each model's identity, and marks the models
// that have one.

#include <cstdint>
#include <vector>

namespace qv {

class ObjectList;
struct FramePlacedModel;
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

} // namespace qv
