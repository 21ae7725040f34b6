// The trees' stand-ins: each model's trunk and crown boxes over its level-0 vertices.
#include "world/trees/tree_proxy.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float kTrunkPart = 0.0f;
constexpr float kLeafPart = 2.0f;

void widen(std::array<float, 3>& low, std::array<float, 3>& high, bool& any, const float* p)
{
    for (int a = 0; a < 3; ++a) {
        low[a] = any ? std::min(low[a], p[a]) : p[a];
        high[a] = any ? std::max(high[a], p[a]) : p[a];
    }
    any = true;
}

} // namespace

std::array<TreeProxy, kTreeModels> treeProxies(const TreeAssets& assets)
{
    std::array<TreeProxy, kTreeModels> out{};
    const uint32_t each = assets.modelVertices[0];
    for (uint32_t m = 0; m < kTreeModels && m < assets.models; ++m) {
        TreeProxy& proxy = out[m];
        bool trunk = false, crown = false;
        const size_t first = size_t(assets.baseVertex[0]) + size_t(m) * each;
        for (size_t v = first; v < first + each && v < assets.vertices.size(); ++v) {
            const TreeVertex& vertex = assets.vertices[v];
            if (vertex.part == kTrunkPart)
                widen(proxy.trunkLow, proxy.trunkHigh, trunk, vertex.position);
            else if (vertex.part == kLeafPart)
                widen(proxy.crownLow, proxy.crownHigh, crown, vertex.position);
        }
    }
    return out;
}

} // namespace qv
