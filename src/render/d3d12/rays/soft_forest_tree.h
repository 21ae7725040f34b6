#pragma once
// The forest by ray's trees as the software ray walk takes them, in two levels: a tree of
// the arena's trees, each an instance of its model (its foot, turn, crown radius and height
// as the forest draws it), over a tree per model of that model's level-0 mesh, the one the
// near forest draws, in the model's own units; a ray into an instance is carried into its
// model's units, where the leaves are cut out by the leaf atlas's alpha at the card's point,
// as the forest's programs cut them: the alpha their sampler reads at the level the ray's
// footprint on the card gives.
//
// The rows, float4 each (words as bits where they count):
//   row 0: the top level's nodes, its first instance row, its instances, the first model row;
//   row 1: the leaves' mask's first row, the atlas's side, the models, the anisotropy the
//   leaves' sampler reads the atlas with (a float; 1 trilinear);
//   the top level's nodes, two rows each (SoftBoxTree's rows);
//   each instance two rows: (foot x, y down, z, crown radius), (height, cosine and sine of
//   its turn, its model);
//   each model one row: its first node row, its nodes, its first triangle row, 0;
//   each model's nodes, then its triangles, three rows each: a corner and its (u, v) as two
//   16-bit fractions of 65534 (u low); a triangle of wood has all ones in its first corner's word;
//   the leaves' alpha: a byte a texel of the atlas and of each level of its chain down to
//   one texel (each level's the mean of the four under it), row by row, four a word from the
//   low byte, each level from a word of its own, four words a row.

#include "render/d3d12/rays/soft_ray_tree.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

struct TreeAssets;

// One tree of the arena, as the foliage kernel writes it: (foot x, y down, z, crown
// radius), (height, turn, species plus 0.98 of its life, the variant's share), (bend x,
// bend z, cosine and sine of the turn), (the cell's hash, kind, placement, -).
using ForestTreeRecord = std::array<float, 16>;

// The nine models' trees and the leaves' alpha, made once from the forest's assets.
struct SoftTreeModels {
    static constexpr uint32_t models = 9;
    // Each model's rows (its nodes, then its triangles) and where its triangles start.
    std::array<std::vector<std::array<float, 4>>, models> rows;
    std::array<uint32_t, models> nodes{};
    std::array<uint32_t, models> modelTriangles{};
    // Each model's extent in its own units: the farthest point from the upright in x and z,
    // and its lowest and highest y.
    std::array<std::array<float, 3>, models> extent{};
    std::vector<std::array<float, 4>> mask;
    uint32_t side = 0;
    uint32_t triangles = 0; // of the nine
};

// The models from the assets' level-0 meshes (the wood's run, then the leaves') and the leaf
// atlas; a model whose vertices or indices fall outside the assets has no triangles.
SoftTreeModels softTreeModels(const TreeAssets& assets);

// The species of an arena tree that stands (the whole part of its species word under 3, the
// fraction over it at least half of 0.98), as the ray instances' kernel takes it; -1 for a
// tree that does not stand or is of none of the three species.
int32_t standingSpecies(const ForestTreeRecord& tree);

// Packs the standing trees of the three species (others are left out) as instances over the
// models into `rows`, the leaves to be cut out as a sampler of `anisotropy` reads their atlas;
// the trees placed.
uint32_t packForestTrees(const SoftTreeModels& models, std::span<const ForestTreeRecord> trees, float anisotropy,
                         std::vector<std::array<float, 4>>& rows);

} // namespace qv
