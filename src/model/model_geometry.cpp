#include "model/model_asset.h"
#include "model/package_item_order.h"

#include <atomic>
#include <cmath>
#include <numeric>

namespace qv {

namespace {

// Serial numbers of built models, unique in the process; models built on different
// loading threads never share one.
std::atomic<uint64_t>& modelSerials()
{
    static std::atomic<uint64_t> serials{0};
    return serials;
}

int16_t snormHalf(double value)
{
    return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// Octahedral encoding of a direction: x in the low 16 bits, y in the high.
uint32_t octahedral(double x, double y, double z)
{
    const double s = std::fabs(x) + std::fabs(y) + std::fabs(z);
    double a = s > 0 ? x / s : 0, b = s > 0 ? y / s : 0;
    if (z < 0) {
        const double folded = (a >= 0 ? 1.0 : -1.0) * (1 - std::fabs(b));
        b = (b >= 0 ? 1.0 : -1.0) * (1 - std::fabs(a));
        a = folded;
    }
    return uint32_t(uint16_t(snormHalf(a))) | uint32_t(uint16_t(snormHalf(b))) << 16;
}

uint8_t colourByte(float value)
{
    return uint8_t(std::lround(std::clamp(double(value), 0.0, 1.0) * 255.0));
}

ModelAsset::Vertex packVertex(const gltf::Primitive& p, size_t v, size_t count, uint32_t node)
{
    ModelAsset::Vertex out{};
    for (int i = 0; i < 3; ++i)
        out.position[i] = p.positions[v * 3 + size_t(i)];
    const bool normals = p.normals.size() == count * 3;
    out.normal = normals ? octahedral(p.normals[v * 3], p.normals[v * 3 + 1], p.normals[v * 3 + 2])
                         : octahedral(0, 1, 0);
    out.node = node & 0xFFFFFF;
    if (p.tangents.size() == count * 4) {
        const double x = p.tangents[v * 4], y = p.tangents[v * 4 + 1], z = p.tangents[v * 4 + 2];
        if (x * x + y * y + z * z > 1e-20)
            out.tangent = octahedral(x, y, z);
        else
            out.node |= 1u << 30;
        if (p.tangents[v * 4 + 3] < 0)
            out.node |= 1u << 31;
    } else {
        out.tangent = octahedral(1, 0, 0);
    }
    for (int i = 0; i < 2; ++i) {
        out.uv0[i] = p.uv0.size() == count * 2 ? p.uv0[v * 2 + size_t(i)] : 0.0f;
        out.uv1[i] = p.uv1.size() == count * 2 ? p.uv1[v * 2 + size_t(i)] : 0.0f;
    }
    for (int i = 0; i < 4; ++i)
        out.colour[i] = colourByte(p.colours.size() == count * 4 ? p.colours[v * 4 + size_t(i)] : 1.0f);
    out.local = uint32_t(v);
    return out;
}

void appendMorphRows(const gltf::Primitive& p, size_t count, std::vector<float>& rows)
{
    for (const gltf::MorphTarget& target : p.targets)
        for (size_t v = 0; v < count; ++v)
            for (const std::vector<float>* deltas : {&target.positions, &target.normals, &target.tangents}) {
                const bool given = deltas->size() == count * 3;
                for (int i = 0; i < 3; ++i)
                    rows.push_back(given ? (*deltas)[v * 3 + size_t(i)] : 0.0f);
                rows.push_back(0.0f);
            }
}

bool isPlainPiece(const ModelAsset& model, const ModelAsset::Piece& piece)
{
    const bool blended = piece.material >= 0 && size_t(piece.material) < model.materials.size() &&
                         model.materials[size_t(piece.material)].blended;
    return piece.targetCount == 0 && !blended;
}

void releaseVertexData(gltf::Asset& asset)
{
    for (gltf::Mesh& mesh : asset.meshes)
        for (gltf::Primitive& p : mesh.primitives) {
            for (std::vector<float>* list : {&p.positions, &p.normals, &p.tangents, &p.uv0, &p.uv1, &p.colours})
                std::vector<float>().swap(*list);
            std::vector<uint32_t>().swap(p.indices);
            for (gltf::MorphTarget& target : p.targets)
                for (std::vector<float>* list : {&target.positions, &target.normals, &target.tangents})
                    std::vector<float>().swap(*list);
        }
}

} // namespace

bool buildModelGeometry(ModelAsset& model, std::string* reason)
{
    const gltf::Asset& asset = model.gltf;
    uint32_t weights = 0;
    for (const gltf::Mesh& mesh : asset.meshes) {
        model.morphWeightBase.push_back(weights);
        weights += uint32_t(mesh.weights.size());
    }
    model.morphWeightCount = weights;

    const std::vector<std::array<double, 16>> world = model.nodeWorldMatrices();
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const double* m = world[i].data();
        const double determinant = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                                   m[8] * (m[1] * m[6] - m[5] * m[2]);
        model.nodes[i].mirrored = determinant < 0;
    }
    for (int i = 0; i < 3; ++i) {
        model.boundsMin[i] = 1e30f;
        model.boundsMax[i] = -1e30f;
    }

    std::vector<std::vector<uint32_t>> pieceIndices;
    for (size_t n = 0; n < asset.nodes.size(); ++n) {
        const int32_t meshIndex = asset.nodes[n].mesh;
        if (meshIndex < 0 || size_t(meshIndex) >= asset.meshes.size())
            continue;
        const gltf::Mesh& mesh = asset.meshes[size_t(meshIndex)];
        const int32_t level = model.nodes[n].effectiveLevel;
        for (size_t k = 0; k < mesh.primitives.size(); ++k) {
            const gltf::Primitive& p = mesh.primitives[k];
            const size_t count = p.positions.size() / 3;
            if (count == 0 || p.indices.empty())
                continue;
            ModelAsset::Piece piece;
            piece.node = int32_t(n);
            piece.mesh = meshIndex;
            piece.primitive = int32_t(k);
            piece.indexCount = int32_t(p.indices.size());
            piece.firstVertex = int32_t(model.vertices.size());
            piece.vertexCount = int32_t(count);
            piece.material = p.material;
            piece.morphBase = int32_t(model.morphDeltas.size() / 4);
            piece.targetCount = int32_t(p.targets.size());
            piece.weightBase = int32_t(model.morphWeightBase[size_t(meshIndex)]);
            std::copy(p.boundsMin, p.boundsMin + 3, piece.boxMin);
            std::copy(p.boundsMax, p.boundsMax + 3, piece.boxMax);
            piece.hasUV1 = p.uv1.size() == count * 2;
            piece.hasColours = p.colours.size() == count * 4;
            for (size_t v = 0; v < count; ++v)
                model.vertices.push_back(packVertex(p, v, count, uint32_t(n)));
            std::vector<uint32_t> shifted(p.indices);
            for (uint32_t& index : shifted)
                index += uint32_t(piece.firstVertex);
            pieceIndices.push_back(std::move(shifted));
            appendMorphRows(p, count, model.morphDeltas);
            model.pieces.push_back(piece);
            const double* m = world[n].data();
            for (uint32_t index : p.indices) {
                if (index >= count)
                    continue;
                const double x = p.positions[index * 3], y = p.positions[index * 3 + 1], z = p.positions[index * 3 + 2];
                for (int a = 0; a < 3; ++a) {
                    const float at = float(m[a] * x + m[4 + a] * y + m[8 + a] * z + m[12 + a]);
                    model.boundsMin[a] = std::min(model.boundsMin[a], at);
                    model.boundsMax[a] = std::max(model.boundsMax[a], at);
                }
            }
            for (int l = 0; l < 8; ++l)
                if (level == -1 || level == l)
                    model.trianglesPerLevel[l] += uint64_t(p.indices.size() / 3);
            model.levelCount = std::max(model.levelCount, level + 1);
        }
    }

    // Compatible pieces side by side, so that a run of them is one draw: by their node's
    // level, the plain ones (no morph targets, not of a blended material) first, then by
    // material, second coordinates, colours and their node's mirroring.
    std::vector<size_t> order(model.pieces.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<PackageItemRank> ranks(model.pieces.size());
    for (size_t i = 0; i < ranks.size(); ++i) {
        const ModelAsset::Piece& piece = model.pieces[i];
        const ModelAsset::NodeInfo& node = model.nodes[size_t(piece.node)];
        ranks[i] = {node.effectiveLevel, !isPlainPiece(model, piece), piece.material, piece.hasUV1, piece.hasColours,
                    node.mirrored};
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return packageItemBefore(ranks[a], ranks[b]); });
    for (size_t i : order) {
        ModelAsset::Piece& piece = model.pieces[i];
        const bool plain = isPlainPiece(model, piece);
        const int32_t level = model.nodes[size_t(piece.node)].effectiveLevel;
        const bool mirrored = model.nodes[size_t(piece.node)].mirrored;
        ModelAsset::Group* last = model.groups.empty() ? nullptr : &model.groups.back();
        const bool joins = plain && last && last->alonePiece == -1 && last->level == level &&
                           last->material == piece.material && last->hasUV1 == piece.hasUV1 &&
                           last->hasColours == piece.hasColours && last->mirrored == mirrored;
        if (!joins) {
            ModelAsset::Group group;
            group.firstIndex = uint32_t(model.indices.size());
            group.level = level;
            group.material = piece.material;
            group.hasUV1 = piece.hasUV1;
            group.hasColours = piece.hasColours;
            group.mirrored = mirrored;
            group.alonePiece = plain ? -1 : int32_t(i);
            model.groups.push_back(group);
        }
        ModelAsset::Group& group = model.groups.back();
        piece.firstIndex = int32_t(model.indices.size());
        piece.group = int32_t(model.groups.size() - 1);
        model.indices.insert(model.indices.end(), pieceIndices[i].begin(), pieceIndices[i].end());
        group.indexCount += uint32_t(piece.indexCount);
        ++group.pieceCount;
    }
    for (const ModelAsset::Group& group : model.groups)
        for (int l = 0; l < 8; ++l)
            if (group.level == -1 || group.level == l)
                ++model.groupsPerLevel[l];

    releaseVertexData(model.gltf);
    if (model.pieces.empty()) {
        if (reason)
            *reason = model.name + ": nothing to draw - no node holds a mesh with triangles";
        return false;
    }
    model.serial = ++modelSerials();
    return true;
}

} // namespace qv
