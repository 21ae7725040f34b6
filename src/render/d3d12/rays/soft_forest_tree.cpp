// The arena's trees as stand-ins in the software ray tree: twelve triangles of trunk and
// eight of crown a tree.
#include "render/d3d12/rays/soft_forest_tree.h"

#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr uint32_t kSpecies = 3;
constexpr uint32_t kVariants = 3;
// The looks: red, green, blue and roughness, a byte each from the low one.
constexpr uint32_t kBarkLook = 0xFF586068u;
constexpr uint32_t kLeafLook = 0xFF1A472Eu;

// The box's twelve triangles, its corners numbered by their high x, y and z bits.
constexpr uint32_t kBoxIndices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
// The crown's eight faces over the centres of its box's faces: -x, +x, -y, +y, -z, +z.
constexpr uint32_t kCrownIndices[24] = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};

// A point of the model's units where the forest draws it: turned about the foot, x and z
// scaled by the crown's radius, y by the height, upward.
struct TreePlace {
    float x, y, z, crown, height, cosine, sine;

    void put(std::vector<float>& positions, float mx, float my, float mz) const
    {
        positions.push_back(x + (mx * cosine - mz * sine) * crown);
        positions.push_back(y - my * height);
        positions.push_back(z + (mx * sine + mz * cosine) * crown);
    }
};

} // namespace

uint32_t addForestTrees(SoftRayTree& tree, std::span<const ForestTreeRecord> trees,
                        const std::array<TreeProxy, kTreeModels>& proxies)
{
    std::vector<float> trunks, crowns;
    std::vector<uint32_t> trunkIndices, crownIndices;
    uint32_t added = 0;
    for (const ForestTreeRecord& t : trees) {
        // The species, whole, as the forest's cull writes it: one of the three.
        const float species = std::floor(t[6]);
        if (!(species >= 0.0f) || species >= float(kSpecies))
            continue;
        const uint32_t variant = uint32_t(std::fmin(float(kVariants - 1), std::floor(std::fmax(t[7], 0.0f) * 3.0f)));
        const TreeProxy& proxy = proxies[uint32_t(species) + kSpecies * variant];
        const float turn = std::hypot(t[10], t[11]);
        const TreePlace place{
            t[0], t[1], t[2], t[3], t[4], turn > 0 ? t[10] / turn : 1.0f, turn > 0 ? t[11] / turn : 0.0f};

        const uint32_t trunkBase = uint32_t(trunks.size() / 3);
        for (uint32_t c = 0; c < 8; ++c)
            place.put(trunks, (c & 1) ? proxy.trunkHigh[0] : proxy.trunkLow[0],
                      (c & 2) ? proxy.trunkHigh[1] : proxy.trunkLow[1],
                      (c & 4) ? proxy.trunkHigh[2] : proxy.trunkLow[2]);
        for (uint32_t i : kBoxIndices)
            trunkIndices.push_back(trunkBase + i);

        const uint32_t crownBase = uint32_t(crowns.size() / 3);
        const std::array<float, 3> lo = proxy.crownLow, hi = proxy.crownHigh;
        const float mx = (lo[0] + hi[0]) * 0.5f, my = (lo[1] + hi[1]) * 0.5f, mz = (lo[2] + hi[2]) * 0.5f;
        place.put(crowns, lo[0], my, mz);
        place.put(crowns, hi[0], my, mz);
        place.put(crowns, mx, lo[1], mz);
        place.put(crowns, mx, hi[1], mz);
        place.put(crowns, mx, my, lo[2]);
        place.put(crowns, mx, my, hi[2]);
        for (uint32_t i : kCrownIndices)
            crownIndices.push_back(crownBase + i);
        ++added;
    }
    tree.addMesh(trunks, trunkIndices, SoftRayTree::noModelTag, kBarkLook);
    tree.addMesh(crowns, crownIndices, SoftRayTree::noModelTag, kLeafLook);
    return added;
}

} // namespace qv
