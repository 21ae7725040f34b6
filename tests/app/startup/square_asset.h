#pragma once
// The node, piece and draw group of a test's square model of four vertices and six indices
// 3 units ahead, x and y in -0.5..0.5, on its one node in its first material.
#include "model/model_asset.h"

#include <algorithm>

namespace qv::test {

inline void addSquarePiece(ModelAsset& asset, int32_t targets = 0)
{
    ModelAsset::NodeInfo& node = asset.nodes.emplace_back();
    node.name = "square";
    node.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ModelAsset::Piece& piece = asset.pieces.emplace_back();
    piece.node = 0;
    piece.group = 0;
    piece.vertexCount = 4;
    piece.indexCount = 6;
    piece.material = 0;
    piece.targetCount = targets;
    const float least[3] = {-0.5f, -0.5f, -3}, most[3] = {0.5f, 0.5f, -3};
    std::copy_n(least, 3, piece.boxMin);
    std::copy_n(most, 3, piece.boxMax);
    ModelAsset::Group& group = asset.groups.emplace_back();
    group.indexCount = 6;
    group.material = 0;
    group.alonePiece = 0;
    group.pieceCount = 1;
}

} // namespace qv::test
