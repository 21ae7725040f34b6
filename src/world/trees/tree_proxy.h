#pragma once
// Each tree model's stand-in for rays walked on the host: the boxes of its level-0 trunk
// and of its leaf cards, in the model's own units (x and z over the crown's radius, y over
// the tree's height, up from the foot).

#include "world/trees/tree_assets.h"

#include <array>

namespace qv {

struct TreeProxy {
    std::array<float, 3> trunkLow{}, trunkHigh{};
    std::array<float, 3> crownLow{}, crownHigh{};
};

// The nine models' boxes from their level-0 vertices; a model without trunk or leaf
// vertices keeps zero boxes for them.
std::array<TreeProxy, kTreeModels> treeProxies(const TreeAssets& assets);

} // namespace qv
