#pragma once

// Finding where the title keeps a model's console texels this frame: for each bound
// material of a drawn instance, the place of its island and CLUT in video memory, from the
// palettes the instance's primitives sampled. Either enough materials find a sample of
// their own island (each island moved with its page), or one move for the whole model is
// chosen by matching the texel boxes of each material's triangles against the sampled
// boxes; the move carries over from frame to frame and gives way only to one that explains
// clearly more.

#include "model/model_asset.h"
#include "model/palette_sample.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace qv {

class CellTable;

// Where one material's island was found.
struct Placement {
    uint8_t placed = 0;
    int32_t pageDx = 0; // words
    int32_t pageDy = 0; // rows
    uint8_t exact = 0;  // texelDx, dy and the CLUT are known
    int32_t texelDx = 0;
    int32_t dy = 0;
    uint16_t clutX = 0, clutY = 0;
    uint8_t byMove = 0;
};

// One placement of one material's island, scored against the samples.
struct PlacementScore {
    int32_t dx = 0; // texels
    int32_t dy = 0; // rows
    int16_t clutX = 0, clutY = 0;
    int32_t boxesMatched = 0;
    int32_t boxesExact = 0;
    int32_t samplesCounted = 0;
    uint8_t clutFollows = 0; // the CLUT found is the package's moved by the same move
};

struct PlacementTotals {
    uint32_t boxesMatched = 0;
    uint32_t boxesExact = 0;
    uint32_t materialsExact = 0;
};

// What a search found, as an instance keeps it.
struct PlacementOutcome {
    bool ownSamples = false;
    bool moveKnown = false;
    int32_t moveDx = 0, moveDy = 0;
    uint32_t placedBySamples = 0;
    uint32_t placedByMove = 0;
    uint32_t asLastFound = 0;
};

// The search's part of a drawn instance's record, kept across frames.
struct IslandPlacements {
    std::vector<Placement> placements; // one a material
    bool moveKnown = false;
    int32_t move[2] = {}; // words, rows
    bool cacheValid = false;
    std::vector<PaletteSample> lastSamples;
    PlacementOutcome cached;
};

// A box of texels inside the island's page: x0, y0, x1, y1.
using TexelBox = std::array<int32_t, 4>;

class IslandSearch {
public:
    // Places every bound material's island for the samples, starting from the page move
    // (words, rows); keeps the outcome, the samples and the placements in the instance.
    PlacementOutcome placeIslands(IslandPlacements& instance, const ModelAsset& asset,
                                  const std::vector<PaletteSample>& samples, int32_t pageDx, int32_t pageDy);

    // The texel boxes of the material's triangles, made once per asset and material.
    const std::vector<TexelBox>& islandBoxes(const ModelAsset& asset, int32_t material);
    PlacementScore scorePlacement(const ModelAsset& asset, int32_t material, const std::vector<PaletteSample>& samples,
                                  const CellTable& positions, int32_t dx, int32_t dy);
    // The best-scoring placements that the samples propose for the material's boxes.
    std::vector<PlacementScore> candidatePlacements(const ModelAsset& asset, int32_t material,
                                                    const std::vector<PaletteSample>& samples,
                                                    const CellTable& positions);
    // The most boxes of the material that one placement explains, by exact size alone.
    uint32_t agreeingBoxes(const ModelAsset& asset, int32_t material, const std::vector<PaletteSample>& samples,
                           const std::vector<std::pair<uint64_t, uint32_t>>& sizes);
    // Every bound material scored at one move (words, rows), each score kept when asked.
    PlacementTotals scoreAllMaterials(const ModelAsset& asset, const std::vector<PaletteSample>& samples,
                                      const CellTable& positions, int32_t moveDx, int32_t moveDy,
                                      std::vector<PlacementScore>* scores);

private:
    std::map<std::pair<uint64_t, int32_t>, std::vector<TexelBox>> islandBoxCache_;
    std::vector<std::pair<uint64_t, uint32_t>> scratchCandidates_;
};

// The sample of the material's own island: its depth, its CLUT where the binding's stands
// relative to the page, its box inside the island with a texel to spare; the most sampled.
const PaletteSample* findOwnSample(const ModelAsset::ConsolePalette& binding,
                                   const std::vector<PaletteSample>& samples);

// a explains more than b: more exact boxes, or as many and more matched.
bool betterTotals(const PlacementTotals& a, const PlacementTotals& b);

} // namespace qv
