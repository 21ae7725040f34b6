#pragma once

// Where a node of a body's model lies in the world: its matrix (posed, or at rest when the
// body's parts were not posed) carried by the model's place, orientation and scale.

#include "world/host/resolved_model.h"

#include <array>
#include <vector>

namespace qv {

struct BodyMesh;

struct NodeInWorld {
    // Rows first, with the model's scale.
    double linear[9] = {};
    std::array<double, 3> translation = {};

    // A point (with the translation) or a direction (without) of the node's frame.
    std::array<double, 3> apply(const std::array<float, 3>& v, bool point) const;
};

// The node's 4 x 4 matrix (columns first) in the world of the model.
NodeInWorld nodeInWorld(const ResolvedModel& model, const float* node);

// The body's node matrices: its posed ones when they cover the mesh, else the mesh's rest
// matrices worked into `rest`.
const std::vector<float>& bodyNodeMatrices(const std::vector<float>& posed, const BodyMesh& mesh,
                                           std::vector<float>& rest);

} // namespace qv
