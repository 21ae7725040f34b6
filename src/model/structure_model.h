#pragma once

// A stage structure's model: its folder's model.gltf flattened into plain triangles in
// the model's own space, every node's transform applied, grouped by level of detail, each
// vertex carrying a material of the stage's library.

#include "model/material_library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct StructureVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 1, 0};
    float uv[2] = {0, 0};
    uint32_t colour = 0xFFFFFFFF; // red in the lowest byte
    int32_t material = 0;         // index into the material library
};

struct StructureModel {
    std::string name;
    std::string folder;
    std::vector<std::vector<StructureVertex>> levels; // three vertices a triangle; level 0 the finest
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    std::vector<std::string> missingMaterials; // each once, in the order met; "(none)" for no material
};

// Reads folder/model.gltf into model. On failure error, when given, says why.
[[nodiscard]] bool readStructureModel(const std::string& folder, const MaterialLibrary& library, StructureModel& model,
                                      std::string* error);

} // namespace qv
