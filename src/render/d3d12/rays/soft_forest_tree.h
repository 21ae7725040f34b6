#pragma once
// The forest by ray's trees as the software ray walk takes them: each tree of the arena
// given its model's stand-in, the box of its trunk and a crown of eight faces
// within its leaves' box, turned and scaled where the forest draws the tree (world space,
// y down), in the bark's and the leaves' colours.

#include "render/d3d12/rays/soft_ray_tree.h"
#include "world/trees/tree_proxy.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv {

// One tree of the arena, as the foliage kernel writes it: (foot x, y down, z, crown
// radius), (height, -, species, the variant's share), (bend x, bend z, cosine and sine of
// the turn), (the cell's hash, kind, placement, -).
using ForestTreeRecord = std::array<float, 16>;

// Adds the trees of the three species; the trees added.
uint32_t addForestTrees(SoftRayTree& tree, std::span<const ForestTreeRecord> trees,
                        const std::array<TreeProxy, kTreeModels>& proxies);

} // namespace qv
