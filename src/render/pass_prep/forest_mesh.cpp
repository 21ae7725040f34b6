#include "render/pass_prep/forest_mesh.h"

#include "world/trees/tree_assets.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace qv {

namespace {

constexpr size_t kVertexWords = sizeof(TreeVertex) / 4;
constexpr uint32_t kAtlasTexels = 1024 * 1024;

std::array<uint32_t, kVertexWords> wordsOf(const TreeVertex& v)
{
    std::array<uint32_t, kVertexWords> w;
    std::memcpy(w.data(), &v, sizeof v);
    return w;
}

} // namespace

ForestMeshInfo forestMeshInfo(const TreeAssets& a)
{
    ForestMeshInfo info{};
    for (uint32_t l = 0; l < kTreeLevels; ++l) {
        info[l] = a.baseVertex[l];
        info[4 + l] = a.modelVertices[l];
        info[8 + l] = a.barkIndices[l];
        info[12 + l] = a.leafIndices[l];
        info[16 + l] = a.twigsFrom[l];
        info[20 + l] = uint32_t(a.levelIndices[l].size());
        info[24 + l] = std::bit_cast<uint32_t>(float(std::max(a.modelCards[l], 1u)));
    }
    info[28] = 768;
    info[29] = a.models;
    info[30] = uint32_t(a.vertices.size());
    return info;
}

void packForestVertices(const TreeAssets& assets, std::vector<uint32_t>& out)
{
    static constexpr uint32_t kOrder[16] = {0, 1, 2, 6, 3, 4, 5, 7, 8, 9, 13, 14, 10, 11, 12, kVertexWords};
    out.clear();
    out.reserve(assets.vertices.size() * 16);
    for (const TreeVertex& v : assets.vertices) {
        const std::array<uint32_t, kVertexWords> w = wordsOf(v);
        for (uint32_t at : kOrder)
            out.push_back(at < kVertexWords ? w[at] : 0);
    }
}

ForestArgSlots forestArgSlots(const ForestMeshInfo& info, uint32_t flatCards)
{
    // (bucket, level) of each pair of rows.
    static constexpr uint32_t kPairs[8][2] = {{0, 0}, {1, 2}, {2, 2}, {0, 1}, {0, 3}, {1, 3}, {3, 3}, {2, 3}};
    ForestArgSlots slots{};
    for (uint32_t p = 0; p < 8; ++p) {
        const uint32_t bucket = kPairs[p][0];
        const uint32_t level = kPairs[p][1];
        const uint32_t wood = info[8 + level], second = info[12 + level];
        if (flatCards != 0 && level >= 2) {
            slots[p * 2] = {bucket, wood, 0, info[4 + level], wood};
            slots[p * 2 + 1] = {bucket, second, wood * flatCards, info[4 + level], second};
            continue;
        }
        slots[p * 2] = {bucket, wood, 0, 0, info[16 + level]};
        slots[p * 2 + 1] = {bucket, second, wood, 0, second};
    }
    return slots;
}

std::vector<uint32_t> flatCardList(const ForestMeshInfo& info, const std::vector<uint16_t>& list, uint32_t cards)
{
    const uint32_t vertices = info[4 + 2];
    const uint32_t first = info[8 + 2];
    const bool shared = vertices != 0 && vertices == info[4 + 3] && first == info[8 + 3] &&
                        info[12 + 2] == info[12 + 3] && list.size() == size_t(first) + info[12 + 2];
    if (!shared || std::any_of(list.begin(), list.end(), [&](uint16_t index) { return index >= vertices; }))
        return {};
    std::vector<uint32_t> out;
    out.reserve(list.size() * cards);
    for (const auto& [from, to] : {std::pair<size_t, size_t>{0, first}, {first, list.size()}})
        for (uint32_t card = 0; card < cards; ++card)
            for (size_t i = from; i < to; ++i)
                out.push_back(card * vertices + list[i]);
    return out;
}

bool checkLeafAtlas(const TreeAssets& assets, const ForestMeshInfo& info, LeafCards& cards, std::string& reason)
{
    if (assets.branchesTexels.size() != kAtlasTexels) {
        reason = "the leaf atlas is not the size the forest uploads";
        return false;
    }
    const std::vector<uint16_t>& level0 = assets.levelIndices[0];
    const uint32_t first = info[8];
    const uint32_t second = info[12];
    if (level0.size() < size_t(first) + second) {
        reason = "the cards' indices are not level 0's own";
        return false;
    }
    LeafCards made;
    made.alpha.resize(kAtlasTexels);
    for (uint32_t i = 0; i < kAtlasTexels; ++i)
        made.alpha[i] = uint8_t(assets.branchesTexels[i] >> 24);
    made.cards = second / 3;
    for (uint32_t model = 0; model < 9; ++model) {
        const uint64_t start = uint64_t(info[0]) + uint64_t(model) * info[4];
        for (uint32_t card = 0; card < made.cards; ++card)
            for (uint32_t k = 0; k < 3; ++k) {
                const uint64_t vertex = start + level0[first + card * 3 + k];
                // The vertex's words up to its v must lie inside the packed vertices.
                if (vertex >= assets.vertices.size()) {
                    reason = "a card's vertex past the mesh";
                    return false;
                }
                const TreeVertex& v = assets.vertices[size_t(vertex)];
                made.uv[model].push_back(v.uv[0]);
                made.uv[model].push_back(v.uv[1]);
            }
    }
    cards = std::move(made);
    return true;
}

} // namespace qv
