#pragma once
// The ground's structures read their models (model.gltf) through the model reader.

#include "world/terrain/structure_set.h"

namespace qv {

class GltfStructureModels : public StructureModelSource {
public:
    [[nodiscard]] bool readModel(const std::string& folder, const std::vector<std::string>& materials,
                                 StructureMesh& mesh, std::string& reason) override;
};

// A ground folder's structures (structures.txt) with their models read as glTF: how the
// program's Direct3D 12 ground reads them.
void readGroundStructures(const std::string& groundFolder, StructureSet& set);

} // namespace qv
