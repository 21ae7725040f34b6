#pragma once

// A model's nodes posed as the title poses the parts of its body: each named part turns
// about its pivot and moves, and every node below it moves with it.

#include "core/title_world.h"
#include "world/bodies/body_geometry.h"

#include <cstdint>
#include <vector>

namespace qv {

// Fills `drawn` with one 4 x 4 matrix a node (columns first, single precision): its posed
// delta times its matrix at rest; empty without poses. Pivots and moves are in the title's
// units and axes, turned into the model's by the axes and the units in a metre (none
// without units). Returns how many poses name no node; a later pose of a name replaces an
// earlier one.
int32_t poseModelNodes(const BodyMesh& model, const std::vector<BodyPart>& poses, const ModelAxes& axes,
                       double unitsPerMetre, std::vector<float>& drawn);
// Every node's matrix at rest, in the same form.
void restNodeMatrices(const BodyMesh& model, std::vector<float>& drawn);

} // namespace qv
