// What the model passes of both backends hand the GPU for a placed model: its node matrix
// block, the per-draw constants of a draw item and its nozzle cavities. Transforms are made
// in double precision and stored relative to the view origin, so the floats stay small near
// the camera however far the model is from the world's origin.
#include "model/placed_model.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

ModelDraw::Row shadowRow(const PlacedModel::Matrix& m, int row)
{
    return {m[size_t(row)], m[size_t(4 + row)], m[size_t(8 + row)], m[size_t(12 + row)]};
}

template <class List>
auto listEntry(const List& list, int32_t index) -> decltype(&list[0])
{
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

const PlacedModel::Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The point (w 1) or direction (w 0) through a node's world transform.
void carry(const PlacedModel::NodeWorld& world, const float in[3], double w, double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = world.linear[r * 3] * in[0] + world.linear[r * 3 + 1] * in[1] + world.linear[r * 3 + 2] * in[2] +
                 w * world.translation[r];
}

} // namespace

PlacedModel::NodeWorld PlacedModel::nodeToWorld(const double origin[3], const Matrix& node) const
{
    NodeWorld world;
    const double s = unitsPerMetre;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(rotation[k * 3 + r]) * node[size_t(c * 4 + k)];
            world.linear[r * 3 + c] = s * sum;
        }
        double along = 0;
        for (int k = 0; k < 3; ++k)
            along += double(rotation[k * 3 + r]) * node[size_t(12 + k)];
        world.translation[r] = position[r] - origin[r] + s * along;
    }
    const double* m = world.linear;
    const double cofactor[9] = {
        m[4] * m[8] - m[5] * m[7], m[5] * m[6] - m[3] * m[8], m[3] * m[7] - m[4] * m[6],
        m[2] * m[7] - m[1] * m[8], m[0] * m[8] - m[2] * m[6], m[1] * m[6] - m[0] * m[7],
        m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3],
    };
    world.determinant = m[0] * cofactor[0] + m[1] * cofactor[1] + m[2] * cofactor[2];
    if (world.determinant != 0)
        for (int i = 0; i < 9; ++i)
            world.normal[i] = cofactor[i] / world.determinant;
    return world;
}

uint32_t PlacedModel::nodeMatrices(const double origin[3], std::vector<float>& out) const
{
    const size_t count = asset ? asset->nodes.size() : 0;
    out.assign(std::max<size_t>(count, 1) * kModelNodeRows * 4, 0.0f);
    if (count == 0)
        return 1;
    const bool posed = nodePoses.size() == count * 16;
    std::vector<std::array<double, 16>> rest;
    if (!posed)
        rest = asset->nodeWorldMatrices();
    const bool params = nodeFactors.size() == count * 4;
    for (size_t n = 0; n < count; ++n) {
        Matrix node;
        for (size_t k = 0; k < 16; ++k)
            node[k] = posed ? nodePoses[n * 16 + k] : float(rest[n][k]);
        const NodeWorld world = nodeToWorld(origin, node);
        float* block = &out[n * kModelNodeRows * 4];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                block[r * 4 + c] = float(world.linear[r * 3 + c]);
                block[(kModelNodeNormals + uint32_t(r)) * 4 + uint32_t(c)] = float(world.normal[r * 3 + c]);
            }
            block[r * 4 + 3] = float(world.translation[r]);
        }
        for (size_t k = 0; k < 4; ++k)
            block[kModelNodeParams * 4 + k] = params ? nodeFactors[n * 4 + k] : 1.0f;
    }
    return uint32_t(count);
}

void PlacedModel::drawConstants(const ModelAsset::Group& primitive, int32_t fadeMode, int32_t levelDrawn,
                                const Matrix& shadowMatrix, int32_t shadowSlice, float slotTexel, bool morphOn,
                                const std::vector<uint32_t>& widths, const std::vector<uint32_t>& heights,
                                const Cavities& cavities, ModelDraw& out) const
{
    out.mdShadow0 = shadowRow(shadowMatrix, 0);
    out.mdShadow1 = shadowRow(shadowMatrix, 1);
    out.mdShadow2 = shadowRow(shadowMatrix, 2);
    out.mdShadow3 = shadowRow(shadowMatrix, 3);

    const ModelAsset::Piece* item = asset ? listEntry(asset->pieces, primitive.alonePiece) : nullptr;
    int32_t targets = 0;
    out.mdInfo = {0, 0, 0, primitive.mirrored ? -1.0f : 1.0f};
    if (item) {
        // The shaders read eight weights at most; a mesh with more draws its first eight.
        targets = std::clamp(item->targetCount, 0, 8);
        const gltf::Mesh* mesh = listEntry(asset->gltf.meshes, item->mesh);
        for (int32_t k = 0; k < targets; ++k) {
            const int64_t at = int64_t(item->weightBase) + k;
            float weight = 0;
            if (at >= 0 && size_t(at) < morphWeights.size())
                weight = morphWeights[size_t(at)];
            else if (mesh && size_t(k) < mesh->weights.size())
                weight = mesh->weights[size_t(k)];
            (k < 4 ? out.mdMorph0 : out.mdMorph1)[size_t(k % 4)] = weight;
        }
        out.mdInfo[0] = float(item->morphBase);
        out.mdInfo[1] = float(item->vertexCount);
    }
    out.mdInfo[2] = morphOn ? float(targets) : 0.0f;

    const int32_t level = primitive.level >= 0 ? primitive.level : levelDrawn;
    out.mdLod = {lodBlend, float(std::max(fadeMode, 0)), float(std::max(level, 0)), float(shadowSlice)};

    const ModelAsset::MaterialInfo* material = asset ? listEntry(asset->materials, primitive.material) : nullptr;
    const int32_t first = material ? material->slotImage[0] : -1;
    const uint32_t* width = listEntry(widths, first);
    const uint32_t* height = listEntry(heights, first);
    out.mdTexel = {width ? float(*width) : 0.0f, height ? float(*height) : 0.0f, unitsPerMetre,
                   shadowSlice >= 0 ? slotTexel : 0.0f};

    out.mdLook[0] = primitive.hasColours ? colourScale : 1.0f;
    out.mdLook[1] = unlit ? 1.0f : 0.0f;

    out.mdParams = {1, 1, 1, 1};
    if (material && materialFactors.size() == asset->materials.size() * 4)
        std::copy_n(materialFactors.begin() + size_t(primitive.material) * 4, 4, out.mdParams.begin());

    out.mdCavity = cavities;
    out.mdLayer = {1, 0, 0, 0};
    if (material)
        out.mdLayer = {1.0f + float(material->depthLayer) / 16384.0f, material->depthPull * unitsPerMetre, 0, 0};
}

void PlacedModel::drawCavities(const CavityOptions& options, const double origin[3], Cavities& out) const
{
    out = {};
    if (!options.cavities)
        return;
    const NodeWorld world = nodeToWorld(origin, kIdentity);
    const double s = unitsPerMetre;
    for (size_t k = 0; k < std::min<size_t>(nozzles.size(), 2); ++k) {
        const PlacedModel::Nozzle& nozzle = nozzles[k];
        double place[3], axis[3];
        carry(world, nozzle.position, 1, place);
        carry(world, nozzle.axis, 0, axis);
        double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (length == 0)
            length = 1;
        float temperature = 0, intensity = 0, share = 0;
        const PlacedModel::Exhaust* flame = nullptr;
        if (options.flames && nozzle.flame >= 0 && nozzle.flame < float(exhausts.size()))
            flame = &exhausts[size_t(nozzle.flame)];
        if (flame) {
            const float throttle = std::clamp(flame->flame, 0.0f, 1.0f);
            const float dry = std::clamp(flame->gas, 0.0f, 1.0f);
            if (throttle > 0.005f) {
                // The flame shows only while the gas is cooler than the burner's own glow.
                const float gas = (flame->kelvin - 288.0f) * dry + 288.0f;
                const float glow = 450.0f * throttle + 1600.0f;
                if (gas < glow) {
                    const float v = std::clamp(throttle / 0.3f, 0.0f, 1.0f);
                    temperature = 0.2f * gas + 0.8f * glow;
                    intensity = s > 0 ? float(v * v * (3.0f - 2.0f * v) * 0.07f / s) : 0.0f;
                    share = std::min(2.0f * throttle, 1.0f);
                }
            }
        }
        out[k * 3] = {float(place[0]), float(place[1]), float(place[2]), float(s * nozzle.exit)};
        out[k * 3 + 1] = {float(axis[0] / length), float(axis[1] / length), float(axis[2] / length),
                          float(s * nozzle.depth)};
        out[k * 3 + 2] = {float(s * nozzle.radius), temperature, intensity, share};
    }
}

} // namespace qv
