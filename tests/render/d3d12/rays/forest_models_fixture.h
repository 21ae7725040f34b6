#pragma once
// Tree assets small enough to reason about, every one of the nine models alike: a trunk, a
// box of wood a fifth of the crown's radius thick up to 0.4 of the height, and a crown, a box
// of six leaf cards over the radius from 0.3 of the height to the top. A card's u runs along
// the model's x (along its z on the cards facing x), v up. The leaf atlas is opaque over
// its right half (u at least a half) and, with `cutLeft`, clear over its left half.

#include "world/trees/tree_assets.h"

#include <array>

namespace qv::test {

inline TreeAssets boxTreeAssets(bool cutLeft)
{
    TreeAssets assets;
    assets.models = kTreeModels;
    const auto corner = [](float x, float y, float z, float u, float v) {
        TreeVertex vertex{};
        vertex.position[0] = x;
        vertex.position[1] = y;
        vertex.position[2] = z;
        vertex.uv[0] = u;
        vertex.uv[1] = v;
        return vertex;
    };
    // The eight corners of the trunk, by their high x, y and z bits.
    std::vector<TreeVertex> model;
    for (uint32_t c = 0; c < 8; ++c)
        model.push_back(corner(c & 1 ? 0.1f : -0.1f, c & 2 ? 0.4f : 0.0f, c & 4 ? 0.1f : -0.1f, 0, 0));
    std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    const uint32_t wood = uint32_t(indices.size());
    // The crown's six cards, four corners each.
    const auto card = [&](std::array<std::array<float, 3>, 4> at, std::array<std::array<float, 2>, 4> uv) {
        const uint16_t first = uint16_t(model.size());
        for (size_t k = 0; k < 4; ++k)
            model.push_back(corner(at[k][0], at[k][1], at[k][2], uv[k][0], uv[k][1]));
        for (uint16_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(first + k));
    };
    constexpr float lo = 0.3f, hi = 1.0f;
    const std::array<std::array<float, 2>, 4> square = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (float z : {-1.0f, 1.0f})
        card({{{-1, lo, z}, {1, lo, z}, {1, hi, z}, {-1, hi, z}}}, square);
    for (float x : {-1.0f, 1.0f})
        card({{{x, lo, -1}, {x, lo, 1}, {x, hi, 1}, {x, hi, -1}}}, square);
    for (float y : {lo, hi})
        card({{{-1, y, -1}, {1, y, -1}, {1, y, 1}, {-1, y, 1}}}, square);

    assets.baseVertex[0] = 0;
    assets.modelVertices[0] = uint32_t(model.size());
    assets.barkIndices[0] = wood;
    assets.leafIndices[0] = uint32_t(indices.size()) - wood;
    assets.levelIndices[0] = indices;
    for (uint32_t m = 0; m < kTreeModels; ++m)
        assets.vertices.insert(assets.vertices.end(), model.begin(), model.end());
    assets.branchesTexels.assign(size_t(kBranchesSide) * kBranchesSide, 0);
    for (uint32_t y = 0; y < kBranchesSide; ++y)
        for (uint32_t x = 0; x < kBranchesSide; ++x)
            assets.branchesTexels[size_t(y) * kBranchesSide + x] = (x >= kBranchesSide / 2 || !cutLeft) ? 0xFF204010u
                                                                                                        : 0x00204010u;
    return assets;
}

} // namespace qv::test
