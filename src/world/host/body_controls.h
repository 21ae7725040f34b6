#pragma once

// The title's control values on a body's model: a package's drives of the parameter kind turn
// a control's value, through their tables, into multipliers of a material's or a node's
// emissive strength, temperature or heat.

#include "core/title_world.h"
#include "world/bodies/body_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// What a package declares of its controls and of its drives of the parameter kind, and its
// model's material names.
struct PackageControls {
    struct Control {
        std::string name;
        float rest = 0.0f;
    };
    struct Drive {
        std::string target;
        std::string parameter;
        std::string control;
        // The table: outputs at rising inputs.
        std::vector<float> inputs;
        std::vector<float> outputs;
    };
    std::vector<Control> controls;
    std::vector<Drive> drives;
    std::vector<std::string> materials;
};

// Sets the multipliers (four channels a node and a material; a list stays empty when no
// drive reaches its kind) from the body's control values over the package's defaults.
// Returns how many of the given controls name none of the package's.
int32_t applyControls(const PackageControls& package, const BodyMesh& model, const BodyControls& given,
                      std::vector<float>& nodeMultipliers, std::vector<float>& materialMultipliers);

} // namespace qv
