#include "model/cell_table.h"
#include "model/island_search.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr uint16_t kTpage = 5; // 4-bit texels, word column 320, row 0: texel origin 1280

// Materials of 16 x 16 islands side by side in one 4-bit page, each drawn by four
// triangles whose texels make four 4 x 4 boxes down the diagonal.
ModelAsset islandAsset(size_t materials, uint64_t serial)
{
    ModelAsset asset;
    asset.serial = serial;
    asset.materials.resize(materials);
    for (size_t m = 0; m < materials; ++m) {
        ModelAsset::ConsolePalette& b = asset.materials[m].palette;
        b.valid = true;
        b.tpage = kTpage;
        b.clutX = uint16_t(16 * m);
        b.clutY = 400;
        b.islandX0 = uint16_t(16 * m);
        b.islandX1 = uint16_t(16 * m + 16);
        b.islandY0 = 0;
        b.islandY1 = 16;
        ModelAsset::Piece piece;
        piece.material = int32_t(m);
        piece.firstIndex = int32_t(asset.indices.size());
        piece.indexCount = 12;
        for (int t = 0; t < 4; ++t) {
            const float u = 0.25f * float(t), v = 0.25f * float(t);
            for (const auto& uv : {std::array<float, 2>{u, v}, {u + 0.25f, v}, {u, v + 0.25f}}) {
                ModelAsset::Vertex vertex{};
                vertex.uv0[0] = uv[0];
                vertex.uv0[1] = uv[1];
                asset.indices.push_back(uint32_t(asset.vertices.size()));
                asset.vertices.push_back(vertex);
            }
        }
        asset.pieces.push_back(piece);
    }
    return asset;
}

// The samples of the materials' boxes as the title draws them moved by dx texels and dy
// rows, their CLUTs moved by clutDx words and dy rows.
std::vector<PaletteSample> movedSamples(const ModelAsset& asset, std::vector<size_t> materials, int32_t dx, int32_t dy,
                                        int32_t clutDx)
{
    std::vector<PaletteSample> out;
    for (size_t m : materials) {
        const ModelAsset::ConsolePalette& b = asset.materials[m].palette;
        for (int t = 0; t < 4; ++t) {
            PaletteSample s;
            s.page = 320;
            s.depth = 4;
            s.clutX = uint16_t(b.clutX + clutDx);
            s.clutY = uint16_t(b.clutY + dy);
            s.uMin = uint16_t(b.islandX0 + 4 * t + dx);
            s.vMin = uint16_t(4 * t + dy);
            s.uMax = uint16_t(s.uMin + 4);
            s.vMax = uint16_t(s.vMin + 4);
            s.count = 1;
            out.push_back(s);
        }
    }
    return out;
}

TEST(IslandSearchTest, TriangleBoxesAreTakenOnce)
{
    ModelAsset asset = islandAsset(1, 1);
    asset.pieces.push_back(asset.pieces[0]); // the same triangles again add no box
    IslandSearch search;
    const std::vector<TexelBox> expected = {{0, 0, 4, 4}, {4, 4, 8, 8}, {8, 8, 12, 12}, {12, 12, 16, 16}};
    EXPECT_EQ(search.islandBoxes(asset, 0), expected);
    asset.indices[0] = 999; // cached: never made again
    EXPECT_EQ(search.islandBoxes(asset, 0), expected);
}

TEST(IslandSearchTest, TheModelsMoveIsFoundAndKept)
{
    const ModelAsset asset = islandAsset(2, 2);
    IslandSearch search;
    IslandPlacements instance;
    // Moved by two words and 32 rows, the CLUTs with them.
    const std::vector<PaletteSample> moved = movedSamples(asset, {0, 1}, 8, 32, 2);
    PlacementOutcome outcome = search.placeIslands(instance, asset, moved, 0, 0);
    EXPECT_FALSE(outcome.ownSamples);
    EXPECT_TRUE(outcome.moveKnown);
    EXPECT_EQ(outcome.moveDx, 2);
    EXPECT_EQ(outcome.moveDy, 32);
    EXPECT_EQ(outcome.placedByMove, 2u);
    for (size_t m = 0; m < 2; ++m) {
        const Placement& p = instance.placements[m];
        EXPECT_EQ(p.placed, 1);
        EXPECT_EQ(p.exact, 1);
        EXPECT_EQ(p.byMove, 1);
        EXPECT_EQ(p.texelDx, 8);
        EXPECT_EQ(p.dy, 32);
        EXPECT_EQ(p.clutX, 16 * m + 2);
        EXPECT_EQ(p.clutY, 432);
    }
    EXPECT_TRUE(instance.cacheValid);
    EXPECT_EQ(instance.lastSamples.size(), moved.size());

    // One material's texels move a word further: the move they propose has one material
    // exact, not the two a new move needs, so the move stays and it counts as last found.
    std::vector<PaletteSample> half = movedSamples(asset, {0}, 12, 32, 3);
    const std::vector<PaletteSample> other = movedSamples(asset, {1}, 8, 32, 2);
    half.insert(half.end(), other.begin(), other.end());
    outcome = search.placeIslands(instance, asset, half, 0, 0);
    EXPECT_EQ(outcome.moveDx, 2);
    EXPECT_EQ(outcome.placedByMove, 1u);
    EXPECT_EQ(outcome.asLastFound, 1u);
    EXPECT_EQ(instance.placements[0].texelDx, 8);
}

TEST(IslandSearchTest, MovesThatAreNotWholeWordsOrMatchNothingPlaceNothing)
{
    struct Case {
        int32_t dx;
        bool found;
    };
    // With one bound material one exact material is enough; two texels are half a word, and
    // at the page move nothing matches, so the move stays unknown.
    for (const Case& c : std::vector<Case>{{4, true}, {2, false}, {-8, true}}) {
        const ModelAsset asset = islandAsset(1, 3);
        IslandSearch search;
        IslandPlacements instance;
        const PlacementOutcome outcome = search.placeIslands(instance, asset, movedSamples(asset, {0}, c.dx + 32, 0, 0),
                                                             0, 0);
        EXPECT_EQ(outcome.moveKnown, c.found) << c.dx;
        EXPECT_EQ(instance.placements[0].placed, c.found ? 1 : 0) << c.dx;
        if (c.found) {
            EXPECT_EQ(outcome.moveDx * 4, c.dx + 32);
        }
    }
}

TEST(IslandSearchTest, OwnSamplesWinForHalfTheMaterials)
{
    struct Case {
        size_t materials;
        bool own;
    };
    for (const Case& c : std::vector<Case>{{2, true}, {3, false}}) {
        const ModelAsset asset = islandAsset(c.materials, 4);
        // Material 0's texels and CLUT in the next page over, where they stand in their own.
        std::vector<PaletteSample> samples = movedSamples(asset, {0}, 0, 0, 64);
        for (PaletteSample& s : samples)
            s.page = 384;
        IslandSearch search;
        IslandPlacements instance;
        instance.moveKnown = true;
        const PlacementOutcome outcome = search.placeIslands(instance, asset, samples, 0, 0);
        EXPECT_EQ(outcome.ownSamples, c.own) << c.materials;
        if (!c.own)
            continue;
        EXPECT_FALSE(instance.moveKnown);
        EXPECT_EQ(outcome.placedBySamples, 1u);
        EXPECT_EQ(instance.placements[0].placed, 1);
        EXPECT_EQ(instance.placements[0].pageDx, 64);
        EXPECT_EQ(instance.placements[0].exact, 0);
        EXPECT_EQ(instance.placements[1].placed, 0);
    }
}

TEST(IslandSearchTest, AWrappingMaterialIsScoredButProposesNothing)
{
    ModelAsset asset = islandAsset(2, 5);
    asset.materials[0].palette.wrapU = true;
    const std::vector<PaletteSample> moved = movedSamples(asset, {0, 1}, 8, 32, 2);
    CellTable positions;
    for (size_t i = 0; i < moved.size(); ++i)
        positions.add(4, 320 * 4 + moved[i].uMin, moved[i].vMin, uint32_t(i));
    positions.seal();
    IslandSearch search;
    EXPECT_TRUE(search.candidatePlacements(asset, 0, moved, positions).empty());
    // Material 1's boxes fit the other material's samples as well as its own: both
    // placements are kept, and only its own has the CLUT follow.
    const std::vector<PlacementScore> proposed = search.candidatePlacements(asset, 1, moved, positions);
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0].dx, -8);
    EXPECT_EQ(proposed[0].clutFollows, 0);
    EXPECT_EQ(proposed[1].dx, 8);
    EXPECT_EQ(proposed[1].dy, 32);
    EXPECT_EQ(proposed[1].boxesExact, 4);
    EXPECT_EQ(proposed[1].clutFollows, 1);

    IslandPlacements instance;
    const PlacementOutcome outcome = search.placeIslands(instance, asset, moved, 0, 0);
    EXPECT_EQ(outcome.placedByMove, 2u);

    PlacementTotals more{3, 2, 1}, fewer{9, 1, 1};
    EXPECT_TRUE(betterTotals(more, fewer));
    EXPECT_FALSE(betterTotals(fewer, more));
}

} // namespace
} // namespace qv
