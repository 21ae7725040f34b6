// `renderer info forestrt [N]` on the advanced ground: the near forest's instances as the
// last frame staged them.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "base/format_text.h"
#include "world/ground/forest_instances.h"

#include <algorithm>

namespace qv {

std::string D3D12Terrain::forestInstancesReport(const std::vector<ForestInstance>& nearTrees, uint32_t count) const
{
    if (!nearForestStaged || nearForestCount == 0)
        return "the near forest's instances are not made\n";
    const uint32_t shown = std::min({count, nearForestCount, uint32_t(nearTrees.size())});
    std::string text = formatText("the near forest's instances: %u, the first %u as the frame staged them\n",
                                  nearForestCount, shown);
    for (uint32_t i = 0; i < shown; ++i) {
        const ForestInstance& tree = nearTrees[i];
        text += formatText("  %u: x %.2f z %.2f, kind %.0f, share %.3f\n", i, tree.x, tree.z, tree.kind, tree.share);
    }
    return text;
}

} // namespace qv
