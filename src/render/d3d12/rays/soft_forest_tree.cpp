// The arena's trees as instances of the nine tree models' meshes in the software ray walk:
// the models' trees made once, the instances' tree each time the arena's trees come back.
#include "render/d3d12/rays/soft_forest_tree.h"

#include "world/trees/tree_assets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

using ForestRow = std::array<float, 4>;

constexpr uint32_t kForestSpecies = 3;
constexpr uint32_t kForestVariants = 3;
// A standing tree's life over its species, as the foliage kernel writes it.
constexpr float kForestTreeStands = 0.98f;
constexpr uint32_t kWoodCorner = 0xFFFFFFFFu;

float wordAsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A card's coordinate in 16 bits, short of all ones so that no leaf corner reads as wood.
uint32_t fraction16(float f)
{
    return uint32_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 65534.0f));
}

// One model's triangles from its level-0 vertices and the level's indices: the wood's run,
// then the leaves', each leaf corner with its card's point.
void makeModel(const TreeAssets& assets, uint32_t model, SoftTreeModels& out)
{
    const std::vector<uint16_t>& indices = assets.levelIndices[0];
    const uint32_t wood = assets.barkIndices[0];
    const uint32_t total = std::min<uint32_t>(uint32_t(indices.size()), wood + assets.leafIndices[0]);
    const size_t first = size_t(assets.baseVertex[0]) + size_t(model) * assets.modelVertices[0];
    std::vector<std::array<ForestRow, 3>> triangles;
    std::vector<std::array<float, 6>> boxes;
    std::vector<std::array<float, 3>> keys;
    std::array<float, 3>& extent = out.extent[model];
    extent = {0.0f, 1e30f, -1e30f};
    for (uint32_t t = 0; t + 3 <= total; t += 3) {
        std::array<ForestRow, 3> triangle{};
        std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        std::array<float, 3> key{};
        bool inside = true;
        for (uint32_t c = 0; c < 3; ++c) {
            const size_t v = first + indices[t + c];
            if (indices[t + c] >= assets.modelVertices[0] || v >= assets.vertices.size()) {
                inside = false;
                break;
            }
            const TreeVertex& vertex = assets.vertices[v];
            const float* p = vertex.position;
            const uint32_t point = t < wood ? kWoodCorner : fraction16(vertex.uv[0]) | fraction16(vertex.uv[1]) << 16;
            triangle[c] = {p[0], p[1], p[2], wordAsFloat(point)};
            for (size_t a = 0; a < 3; ++a) {
                box[a] = std::min(box[a], p[a]);
                box[a + 3] = std::max(box[a + 3], p[a]);
                key[a] += p[a];
            }
        }
        if (!inside)
            continue;
        // A wood triangle is told by its first corner alone.
        if (t < wood)
            triangle[1][3] = triangle[2][3] = 0.0f;
        for (const ForestRow& corner : triangle) {
            extent[0] = std::max(extent[0], std::hypot(corner[0], corner[2]));
            extent[1] = std::min(extent[1], corner[1]);
            extent[2] = std::max(extent[2], corner[1]);
        }
        triangles.push_back(triangle);
        boxes.push_back(box);
        keys.push_back(key);
    }
    if (triangles.empty())
        extent = {0.0f, 0.0f, 0.0f};
    const SoftBoxTree tree = buildSoftBoxTree(boxes, keys, SoftRayTree::leafMost);
    std::vector<ForestRow>& rows = out.rows[model];
    appendNodeRows(tree, rows);
    out.nodes[model] = uint32_t(tree.nodes.size());
    for (const uint32_t t : tree.order)
        rows.insert(rows.end(), triangles[t].begin(), triangles[t].end());
    out.modelTriangles[model] = uint32_t(triangles.size());
    out.triangles += uint32_t(triangles.size());
}

} // namespace

SoftTreeModels softTreeModels(const TreeAssets& assets)
{
    SoftTreeModels out;
    for (uint32_t m = 0; m < SoftTreeModels::models && m < assets.models; ++m)
        makeModel(assets, m, out);
    const uint32_t side = kBranchesSide;
    if (assets.branchesTexels.size() == size_t(side) * side) {
        // Each level's alpha, the mean of the four texels under it in the level before, as
        // the atlas's mip chain halves it; a byte a texel, each level from a word of its own.
        std::vector<float> alpha(assets.branchesTexels.size());
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = float(assets.branchesTexels[i] >> 24);
        std::vector<uint32_t> words;
        for (uint32_t level = side; level >= 1; level /= 2) {
            const size_t first = words.size();
            const size_t texels = size_t(level) * level;
            words.resize(first + (texels + 3) / 4, 0);
            for (size_t i = 0; i < texels; ++i)
                words[first + i / 4] |= uint32_t(std::lround(alpha[i])) << (8 * (i % 4));
            if (level == 1)
                break;
            const uint32_t half = level / 2;
            std::vector<float> next(size_t(half) * half);
            for (uint32_t y = 0; y < half; ++y)
                for (uint32_t x = 0; x < half; ++x) {
                    const size_t at = size_t(y) * 2 * level + size_t(x) * 2;
                    next[size_t(y) * half + x] = (alpha[at] + alpha[at + 1] + alpha[at + level] +
                                                  alpha[at + level + 1]) *
                                                 0.25f;
                }
            alpha = std::move(next);
        }
        words.resize((words.size() + 3) / 4 * 4, 0);
        out.side = side;
        out.mask.assign(words.size() / 4, ForestRow{});
        std::memcpy(out.mask.data(), words.data(), words.size() * 4);
    }
    return out;
}

int32_t standingSpecies(const ForestTreeRecord& tree)
{
    const float species = std::floor(tree[6]);
    if (!(species >= 0.0f) || species >= float(kForestSpecies))
        return -1;
    return (tree[6] - species) / kForestTreeStands >= 0.5f ? int32_t(species) : -1;
}

uint32_t packForestTrees(const SoftTreeModels& models, std::span<const ForestTreeRecord> trees, float anisotropy,
                         std::vector<ForestRow>& rows)
{
    // Each tree of the three species, its model and its box where the forest draws it.
    struct Placed {
        ForestRow foot, shape;
    };
    std::vector<Placed> placed;
    std::vector<std::array<float, 6>> boxes;
    std::vector<std::array<float, 3>> keys;
    for (const ForestTreeRecord& t : trees) {
        const int32_t species = standingSpecies(t);
        if (species < 0 || !(t[3] > 0.0f) || !(t[4] > 0.0f))
            continue;
        const uint32_t variant = uint32_t(
            std::fmin(float(kForestVariants - 1), std::floor(std::fmax(t[7], 0.0f) * 3.0f)));
        const uint32_t model = uint32_t(species) + kForestSpecies * variant;
        if (models.modelTriangles[model] == 0)
            continue;
        const float turn = std::hypot(t[10], t[11]);
        const float cosine = turn > 0 ? t[10] / turn : 1.0f, sine = turn > 0 ? t[11] / turn : 0.0f;
        const std::array<float, 3>& e = models.extent[model];
        const float across = e[0] * t[3];
        boxes.push_back(
            {t[0] - across, t[1] - e[2] * t[4], t[2] - across, t[0] + across, t[1] - e[1] * t[4], t[2] + across});
        keys.push_back({t[0], t[1], t[2]});
        placed.push_back({{t[0], t[1], t[2], t[3]}, {t[4], cosine, sine, wordAsFloat(model)}});
    }
    const SoftBoxTree top = buildSoftBoxTree(boxes, keys, SoftRayTree::leafMost);
    const uint32_t instanceRow = 2 + uint32_t(top.nodes.size()) * 2;
    const uint32_t modelRow = instanceRow + uint32_t(placed.size()) * 2;
    uint32_t at = modelRow + SoftTreeModels::models;
    std::array<ForestRow, SoftTreeModels::models> table{};
    for (uint32_t m = 0; m < SoftTreeModels::models; ++m) {
        table[m] = {wordAsFloat(at), wordAsFloat(models.nodes[m]), wordAsFloat(at + models.nodes[m] * 2), 0.0f};
        at += uint32_t(models.rows[m].size());
    }
    rows.clear();
    rows.reserve(at + models.mask.size());
    rows.push_back({wordAsFloat(uint32_t(top.nodes.size())), wordAsFloat(instanceRow),
                    wordAsFloat(uint32_t(placed.size())), wordAsFloat(modelRow)});
    rows.push_back({wordAsFloat(models.mask.empty() ? 0u : at), wordAsFloat(models.side),
                    wordAsFloat(SoftTreeModels::models), std::max(anisotropy, 1.0f)});
    appendNodeRows(top, rows);
    for (const uint32_t i : top.order) {
        rows.push_back(placed[i].foot);
        rows.push_back(placed[i].shape);
    }
    rows.insert(rows.end(), table.begin(), table.end());
    for (const std::vector<ForestRow>& model : models.rows)
        rows.insert(rows.end(), model.begin(), model.end());
    rows.insert(rows.end(), models.mask.begin(), models.mask.end());
    return uint32_t(placed.size());
}

} // namespace qv
