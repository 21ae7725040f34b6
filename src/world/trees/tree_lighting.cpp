// The lighting bake: how much of the sky each point in and around a tree sees in six
// directions, from rays cast through the model's triangles.

#include "world/trees/tree_assets.h"
#include "world/trees/tree_ray_mesh.h"

#include <algorithm>

namespace qv {

void TreeAssets::bakeLighting(const std::vector<uint32_t>& branches, uint32_t side, TreeLighting& out) const
{
    out.models = kTreeModels;
    out.planeA.assign(kLightWords, 0);
    out.planeB.assign(kLightWords, 0);
    // Each of the six axis directions is sampled by five rays: the axis and four leaning 0.42
    // off it.
    const TreeVec axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    TreeVec rays[6][5];
    for (int d = 0; d < 6; ++d) {
        const TreeVec axis = axes[d];
        const TreeVec p = normalised(cross(axis, d < 2 ? TreeVec{0, 1, 0} : TreeVec{1, 0, 0}));
        const TreeVec q = cross(p, axis);
        rays[d][0] = axis;
        rays[d][1] = normalised(axis + p * 0.42f);
        rays[d][2] = normalised(axis - p * 0.42f);
        rays[d][3] = normalised(axis + q * 0.42f);
        rays[d][4] = normalised(axis - q * 0.42f);
    }
    const auto byteOf = [](float value) { return uint32_t(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f)); };
    TreeRayMesh mesh;
    for (uint32_t model = 0; model < kTreeModels; ++model) {
        mesh.build(*this, model, branches, side);
        const float w = kTreeSpecies[model % 3].crownRadius * 1.12f + 0.02f;
        for (uint32_t c = 0; c < kLightZ; ++c) {
            for (uint32_t e = 0; e < kLightY; ++e) {
                for (uint32_t j = 0; j < kLightX; ++j) {
                    const TreeVec point{(2.0f * float(j) / 31.0f - 1) * w, (float(e) / 47.0f - 0.5f) * 1.2f,
                                        (2.0f * float(c) / 31.0f - 1) * w};
                    float seen[6];
                    for (int d = 0; d < 6; ++d) {
                        seen[d] = 0;
                        for (const TreeVec& ray : rays[d])
                            seen[d] += 0.2f * mesh.transmittance(point, ray);
                    }
                    const float mean = (seen[0] + seen[1] + seen[2] + seen[3] + seen[4] + seen[5]) / 6.0f;
                    const float sky = (seen[0] + seen[1] + seen[4] + seen[5]) * 0.125f + seen[2] * 0.5f;
                    const size_t word = (size_t(model) * kLightZ + c) * (kLightX * kLightY) + size_t(e) * kLightX + j;
                    out.planeA[word] = byteOf(seen[0]) | byteOf(seen[1]) << 8 | byteOf(seen[2]) << 16 |
                                       byteOf(seen[3]) << 24;
                    out.planeB[word] = byteOf(seen[4]) | byteOf(seen[5]) << 8 | byteOf(mean) << 16 | byteOf(sky) << 24;
                }
            }
        }
    }
}

} // namespace qv
