#pragma once
// The placed models' triangles as the software ray walk takes them: each model's drawn
// level (and the variants it shows), every vertex carried by its node's rows to where the
// frame draws it (from the eye), tagged with the model's slot and given its material's
// base colour as the look; glass, the parts the packages leave out of the rays and those
// whose material cuts every texel away are not taken.

#include "render/d3d12/rays/soft_ray_tree.h"

#include <cstddef>
#include <span>

namespace qv {

struct PlacedModelView;

// What the tree took of the models: the parts shown and taken (of them those with morph
// targets, traced at rest), the parts shown and passed through, and the models that gave it
// a triangle.
struct SoftModelParts {
    uint32_t taken = 0;
    uint32_t morphed = 0;
    uint32_t leftOut = 0;
    uint32_t models = 0;
};

// Adds the first `most` placed models to the tree; the triangle count added. The parts it
// took are added to `parts` when given.
uint32_t addPlacedModels(SoftRayTree& tree, std::span<const PlacedModelView> models, size_t most,
                         SoftModelParts* parts = nullptr);

} // namespace qv
