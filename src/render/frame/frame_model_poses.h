#pragma once

// The poses the frame's placed models were drawn at the frame drawn before: once a frame the
// object list carries them into the models by each model's identity, and marks the models
// that have one.

#include <cstdint>
#include <vector>

namespace qv {

class ObjectList;
struct FramePlacedModel;

// Begins the list's frame and carries the last drawn frame's poses into the placed models:
// each view's previous pose is its model's, when it had one. cameraPosition may be null.
void carryModelPoses(ObjectList& list, std::vector<FramePlacedModel>& placed, uint64_t frameNumber,
                     const double* cameraPosition);

} // namespace qv
