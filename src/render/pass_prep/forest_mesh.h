#pragma once
// What both backends make of the forest's assets for the device: the 31-word mesh info,
// the 64-byte mesh vertices, the sixteen argument slots from which one indexed draw per
// bucket, level and part is written, and the leaf cards' opacity record of the trees'
// micromaps.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TreeAssets;

// Words 0-19 the assets' five four-word groups (each level's first vertex, one model's
// vertices, the index counts of a model's three parts), 20-23 each level's index-list
// length, 24-27 each level's cards as a float of at least 1, 28 768, 29 the models, 30 the
// vertex records.
using ForestMeshInfo = std::array<uint32_t, 31>;
ForestMeshInfo forestMeshInfo(const TreeAssets& assets);

// Each 15-word vertex record as four 4-word groups: words 0, 1, 2, 6; 3, 4, 5, 7;
// 8, 9, 13, 14; 10, 11, 12 and a zero.
void packForestVertices(const TreeAssets& assets, std::vector<uint32_t>& out);

// Sixteen rows (bucket, index count, first index, 0, the index count without the twigs, 0, 0,
// 0): a pair a (bucket, level), its part 0 (the wood from index 0, its twigs its last indices)
// then its part 1 (the second part after the first, without twigs). With `flatCards`, the
// rows of the card levels (2 and 3) point into the flat card list of that many trees
// (flatCardList): a part's first index is its place there, the fourth word one card's
// vertices, and the row draws all its trees as one instance.
using ForestArgSlots = std::array<std::array<uint32_t, 8>, 16>;
ForestArgSlots forestArgSlots(const ForestMeshInfo& info, uint32_t flatCards);

// The card levels' index list (level 2's, which level 3 shares) for `cards` trees, 32-bit:
// the first part's indices of every tree, then the second part's, tree k's offset by k times
// one card's vertices, so that one draw of the list reaches the trees in the order their
// instances would. Empty when the two card levels differ in vertices or parts, or the list
// names a vertex past one card's.
std::vector<uint32_t> flatCardList(const ForestMeshInfo& info, const std::vector<uint16_t>& list, uint32_t cards);

// The leaf cards' record: the atlas's alpha, one byte a texel, and for each of the nine
// models six floats a card, the (u, v) of its three vertices.
struct LeafCards {
    std::vector<uint8_t> alpha; // 1024 × 1024
    std::array<std::vector<float>, 9> uv;
    uint32_t cards = 0;
};

// Makes the record into `cards` (kept as it was on a refusal), or gives the reason: "the
// leaf atlas is not the size the forest uploads", "the cards' indices are not level 0's
// own", "a card's vertex past the mesh".
[[nodiscard]] bool checkLeafAtlas(const TreeAssets& assets, const ForestMeshInfo& info, LeafCards& cards,
                                  std::string& reason);

} // namespace qv
