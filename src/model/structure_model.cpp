#include "model/structure_model.h"

#include "model/gltf_asset.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int kDeepestLevel = 15;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The level a name gives: "lod" in any case and the digits after it, capped; -1 without.
int levelOfName(const std::string& name)
{
    for (size_t i = 0; i + 4 <= name.size(); ++i) {
        if (lower(name[i]) != 'l' || lower(name[i + 1]) != 'o' || lower(name[i + 2]) != 'd' || !isDigit(name[i + 3]))
            continue;
        int level = 0;
        for (size_t k = i + 3; k < name.size() && isDigit(name[k]); ++k)
            level = std::min(level * 10 + (name[k] - '0'), kDeepestLevel);
        return level;
    }
    return -1;
}

// The first level named on the way from the node to its root; -1 (every level) without.
int levelOfNode(const gltf::Asset& asset, int32_t node)
{
    for (size_t steps = 0; node >= 0 && size_t(node) < asset.nodes.size() && steps <= asset.nodes.size(); ++steps) {
        const int level = levelOfName(asset.nodes[size_t(node)].name);
        if (level >= 0)
            return level;
        node = asset.nodes[size_t(node)].parent;
    }
    return -1;
}

void noteMissing(StructureModel& model, const std::string& name)
{
    if (std::find(model.missingMaterials.begin(), model.missingMaterials.end(), name) == model.missingMaterials.end())
        model.missingMaterials.push_back(name);
}

uint32_t packColour(const float* rgba)
{
    uint32_t packed = 0;
    for (int k = 0; k < 4; ++k) {
        const float c = std::clamp(rgba[k], 0.0f, 1.0f);
        packed |= uint32_t(std::lround(c * 255.0f)) << (8 * k);
    }
    return packed;
}

StructureVertex makeVertex(const gltf::Primitive& primitive, size_t v, const double world[16], const double inverse[16],
                           int32_t material)
{
    StructureVertex out;
    const double p[3] = {primitive.positions[v * 3], primitive.positions[v * 3 + 1], primitive.positions[v * 3 + 2]};
    for (int row = 0; row < 3; ++row)
        out.position[row] = float(world[row] * p[0] + world[4 + row] * p[1] + world[8 + row] * p[2] + world[12 + row]);
    double n[3] = {0, 1, 0};
    if (primitive.normals.size() >= (v + 1) * 3)
        for (int k = 0; k < 3; ++k)
            n[k] = primitive.normals[v * 3 + size_t(k)];
    // The inverse-transpose: row i of the transpose is column i of the inverse.
    double turned[3];
    for (int i = 0; i < 3; ++i)
        turned[i] = inverse[i * 4] * n[0] + inverse[i * 4 + 1] * n[1] + inverse[i * 4 + 2] * n[2];
    const double length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
    if (length > 0)
        for (int k = 0; k < 3; ++k)
            out.normal[k] = float(turned[k] / length);
    if (primitive.uv0.size() >= (v + 1) * 2) {
        out.uv[0] = primitive.uv0[v * 2];
        out.uv[1] = primitive.uv0[v * 2 + 1] - 1.0f;
    }
    if (primitive.colours.size() >= (v + 1) * 4)
        out.colour = packColour(&primitive.colours[v * 4]);
    out.material = material;
    return out;
}

double determinant3(const double m[16])
{
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

void widen(StructureModel& model, const StructureVertex& vertex, bool first)
{
    for (int k = 0; k < 3; ++k) {
        model.boundsMin[k] = first ? vertex.position[k] : std::min(model.boundsMin[k], vertex.position[k]);
        model.boundsMax[k] = first ? vertex.position[k] : std::max(model.boundsMax[k], vertex.position[k]);
    }
}

} // namespace

bool readStructureModel(const std::string& folder, const MaterialLibrary& library, StructureModel& model,
                        std::string* error)
{
    model = StructureModel{};
    model.folder = folder;
    const size_t slash = folder.find_last_of("/\\");
    model.name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    gltf::Asset asset;
    if (!gltf::loadFile(folder + "/model.gltf", asset, error, gltf::LoadOptions{}))
        return false;

    std::vector<int> nodeLevels(asset.nodes.size());
    int deepest = 0;
    for (size_t k = 0; k < asset.nodes.size(); ++k) {
        nodeLevels[k] = levelOfNode(asset, int32_t(k));
        deepest = std::max(deepest, nodeLevels[k]);
    }
    model.levels.resize(size_t(deepest) + 1);

    std::vector<int32_t> materials;
    for (const gltf::Material& material : asset.materials) {
        const int32_t found = library.find(material.name);
        if (found < 0)
            noteMissing(model, material.name);
        materials.push_back(std::max(found, 0));
    }

    bool anyRead = false;
    std::vector<StructureVertex> vertices;
    for (size_t k = 0; k < asset.nodes.size(); ++k) {
        const int32_t meshIndex = asset.nodes[k].mesh;
        if (meshIndex < 0 || size_t(meshIndex) >= asset.meshes.size())
            continue;
        double world[16];
        double inverse[16];
        asset.nodeWorldMatrix(world, int32_t(k));
        (void)invertMatrix4(world, inverse); // a singular matrix leaves the identity
        const bool mirrored = determinant3(world) < 0;
        for (const gltf::Primitive& primitive : asset.meshes[size_t(meshIndex)].primitives) {
            const size_t n = primitive.positions.size() / 3;
            if (n == 0 || primitive.indices.size() < 3)
                continue;
            int32_t material = 0;
            if (primitive.material >= 0 && size_t(primitive.material) < materials.size())
                material = materials[size_t(primitive.material)];
            else if (primitive.material == -1)
                noteMissing(model, "(none)");
            vertices.clear();
            for (size_t v = 0; v < n; ++v)
                vertices.push_back(makeVertex(primitive, v, world, inverse, material));
            for (size_t level = 0; level < model.levels.size(); ++level) {
                if (nodeLevels[k] >= 0 && size_t(nodeLevels[k]) != level)
                    continue;
                std::vector<StructureVertex>& out = model.levels[level];
                for (size_t t = 0; t + 3 <= primitive.indices.size(); t += 3) {
                    const uint32_t i0 = primitive.indices[t], i1 = primitive.indices[t + 1],
                                   i2 = primitive.indices[t + 2];
                    if (i0 >= n || i1 >= n || i2 >= n)
                        continue;
                    // A mirroring matrix turns the winding round; swapping two corners turns it back.
                    out.push_back(vertices[i0]);
                    out.push_back(vertices[mirrored ? i2 : i1]);
                    out.push_back(vertices[mirrored ? i1 : i2]);
                }
            }
            for (const StructureVertex& vertex : vertices) {
                widen(model, vertex, !anyRead);
                anyRead = true;
            }
        }
    }
    if (!anyRead) {
        if (error)
            *error = folder + "/model.gltf: no triangles";
        return false;
    }
    for (size_t level = 1; level < model.levels.size(); ++level)
        if (model.levels[level].empty())
            model.levels[level] = model.levels[level - 1];
    return true;
}

} // namespace qv
