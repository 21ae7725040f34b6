#include "app/startup/structure_models.h"

#include "model/material_library.h"
#include "model/structure_model.h"

#include <algorithm>

namespace qv {

bool GltfStructureModels::readModel(const std::string& folder, const std::vector<std::string>& materials,
                                    StructureMesh& mesh, std::string& reason)
{
    MaterialLibrary library;
    library.names = materials;
    StructureModel model;
    if (!readStructureModel(folder, library, model, &reason)) {
        if (reason.empty())
            reason = folder + "/model.gltf cannot be read";
        return false;
    }
    mesh.name = model.name;
    mesh.folder = model.folder;
    mesh.missingMaterials = model.missingMaterials;
    mesh.levels.clear();
    for (const std::vector<StructureVertex>& level : model.levels) {
        std::vector<StructureMeshVertex>& out = mesh.levels.emplace_back(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            const StructureVertex& v = level[i];
            StructureMeshVertex& m = out[i];
            std::copy(v.position, v.position + 3, m.position);
            std::copy(v.normal, v.normal + 3, m.normal);
            std::copy(v.uv, v.uv + 2, m.uv);
            m.colour = v.colour;
            m.material = v.material;
        }
    }
    return true;
}

void readGroundStructures(const std::string& groundFolder, StructureSet& set)
{
    GltfStructureModels models;
    readStructuresTxt(groundFolder, set, models);
}

} // namespace qv
