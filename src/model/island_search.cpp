#include "model/island_search.h"

#include "model/cell_table.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qv {

namespace {

// A texture page word's place and depth in video memory.
struct PageOf {
    explicit PageOf(uint16_t tpage)
        : column(int32_t(tpage & 15) * 64), row(int32_t(tpage >> 4 & 1) * 256), depth((tpage >> 7 & 3) == 0   ? 4
                                                                                      : (tpage >> 7 & 3) == 1 ? 8
                                                                                                              : 0),
          texelsPerWord(depth == 4 ? 4 : 2), texelOrigin(column * texelsPerWord)
    {}
    int32_t column, row;
    uint8_t depth; // 0 for direct colour
    int32_t texelsPerWord;
    int32_t texelOrigin;
};

int32_t sampleColumn(const PaletteSample& s)
{
    return int32_t(s.page & 0xFFFF);
}

int32_t sampleRow(const PaletteSample& s)
{
    return int32_t(s.page >> 16);
}

int32_t sampleTexelsPerWord(const PaletteSample& s)
{
    return s.depth == 4 ? 4 : 2;
}

int32_t islandWidth(const ModelAsset::ConsolePalette& b)
{
    return b.islandX0 < b.islandX1 ? b.islandX1 - b.islandX0 : 0;
}

int32_t islandHeight(const ModelAsset::ConsolePalette& b)
{
    return b.islandY0 < b.islandY1 ? b.islandY1 - b.islandY0 : 0;
}

uint64_t sizeKey(uint32_t depth, int64_t width, int64_t height)
{
    return (uint64_t(depth) << 40) + (uint64_t(width + (int64_t(1) << 19)) << 20) +
           uint64_t(height + (int64_t(1) << 19));
}

uint64_t packPlacement(int32_t dx, int32_t dy)
{
    return uint64_t(uint32_t(dx)) << 32 | uint32_t(dy);
}

bool bound(const ModelAsset& asset, size_t m)
{
    return asset.materials[m].palette.valid;
}

bool bestFirst(const PlacementScore& a, const PlacementScore& b)
{
    return a.boxesExact != b.boxesExact ? a.boxesExact > b.boxesExact : a.boxesMatched > b.boxesMatched;
}

} // namespace

const PaletteSample* findOwnSample(const ModelAsset::ConsolePalette& binding, const std::vector<PaletteSample>& samples)
{
    const PageOf page(binding.tpage);
    const PaletteSample* best = nullptr;
    for (const PaletteSample& s : samples) {
        if (s.depth != page.depth || int32_t(s.clutX) - sampleColumn(s) != int32_t(binding.clutX) - page.column ||
            int32_t(s.clutY) - sampleRow(s) != int32_t(binding.clutY) - page.row)
            continue;
        if (s.uMin + 1 < binding.islandX0 || s.vMin + 1 < binding.islandY0 || binding.islandX1 + 1 < s.uMax ||
            binding.islandY1 + 1 < s.vMax)
            continue;
        if (!best || s.count > best->count)
            best = &s;
    }
    return best;
}

bool betterTotals(const PlacementTotals& a, const PlacementTotals& b)
{
    return a.boxesExact > b.boxesExact || (a.boxesExact == b.boxesExact && a.boxesMatched > b.boxesMatched);
}

const std::vector<TexelBox>& IslandSearch::islandBoxes(const ModelAsset& asset, int32_t material)
{
    const auto key = std::make_pair(asset.serial, material);
    auto found = islandBoxCache_.find(key);
    if (found != islandBoxCache_.end())
        return found->second;
    std::vector<TexelBox> boxes;
    if (material >= 0 && size_t(material) < asset.materials.size()) {
        const ModelAsset::ConsolePalette& b = asset.materials[size_t(material)].palette;
        const double w = islandWidth(b), h = islandHeight(b);
        for (const ModelAsset::Piece& piece : asset.pieces) {
            if (piece.material != material || piece.indexCount <= 2)
                continue;
            for (int32_t offset = 0; offset + 2 < piece.indexCount; offset += 3) {
                double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
                bool whole = true;
                for (int32_t corner = 0; corner < 3 && whole; ++corner) {
                    const size_t at = size_t(piece.firstIndex) + size_t(offset + corner);
                    whole = at < asset.indices.size() && asset.indices[at] < asset.vertices.size();
                    if (!whole)
                        break;
                    const ModelAsset::Vertex& v = asset.vertices[asset.indices[at]];
                    const double xy[2] = {v.uv0[0] * w + b.islandX0, v.uv0[1] * h + b.islandY0};
                    for (int axis = 0; axis < 2; ++axis) {
                        lo[axis] = std::min(lo[axis], xy[axis]);
                        hi[axis] = std::max(hi[axis], xy[axis]);
                    }
                }
                if (!whole)
                    continue;
                const TexelBox box = {int32_t(std::floor(lo[0] + 0.001)), int32_t(std::floor(lo[1] + 0.001)),
                                      int32_t(std::floor(hi[0] + 0.001)), int32_t(std::floor(hi[1] + 0.001))};
                if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
                    boxes.push_back(box);
            }
        }
    }
    return islandBoxCache_.emplace(key, std::move(boxes)).first->second;
}

PlacementScore IslandSearch::scorePlacement(const ModelAsset& asset, int32_t material,
                                            const std::vector<PaletteSample>& samples, const CellTable& positions,
                                            int32_t dx, int32_t dy)
{
    PlacementScore score;
    score.dx = dx;
    score.dy = dy;
    const ModelAsset::ConsolePalette& b = asset.materials[size_t(material)].palette;
    const PageOf page(b.tpage);
    const int32_t e = dx + page.texelOrigin, f = dy + page.row;
    std::vector<std::pair<uint32_t, int64_t>> tally; // CLUT, samples counted; first seen first
    std::vector<uint32_t> near;
    for (const TexelBox& box : islandBoxes(asset, material)) {
        positions.neighbours(page.depth, box[0] + e, box[1] + f, near);
        bool matched = false, exact = false;
        for (uint32_t index : near) {
            if (index >= samples.size())
                continue;
            const PaletteSample& s = samples[index];
            const int32_t o = sampleColumn(s) * sampleTexelsPerWord(s), row = sampleRow(s);
            const int32_t gaps[4] = {box[0] + e - (o + s.uMin), box[1] + f - (row + s.vMin), box[2] + e - (o + s.uMax),
                                     box[3] + f - (row + s.vMax)};
            if (std::any_of(gaps, gaps + 4, [](int32_t g) { return std::abs(g) > 1; }))
                continue;
            matched = true;
            exact = exact || std::all_of(gaps, gaps + 4, [](int32_t g) { return g == 0; });
            score.samplesCounted += int32_t(s.count);
            const uint32_t clut = uint32_t(s.clutY) << 16 | s.clutX;
            auto entry = std::find_if(tally.begin(), tally.end(), [&](const auto& t) { return t.first == clut; });
            if (entry == tally.end())
                tally.emplace_back(clut, int64_t(s.count));
            else
                entry->second += s.count;
        }
        score.boxesMatched += matched ? 1 : 0;
        score.boxesExact += exact ? 1 : 0;
    }
    const std::pair<uint32_t, int64_t>* chosen = nullptr;
    for (const auto& entry : tally)
        if (!chosen || entry.second > chosen->second)
            chosen = &entry;
    if (dx % page.texelsPerWord == 0) {
        const uint32_t followed = uint32_t(uint16_t(b.clutY + dy)) << 16 | uint16_t(b.clutX + dx / page.texelsPerWord);
        for (const auto& entry : tally)
            if (entry.first == followed) {
                chosen = &entry;
                score.clutFollows = 1;
            }
    }
    if (chosen) {
        score.clutX = int16_t(chosen->first & 0xFFFF);
        score.clutY = int16_t(chosen->first >> 16);
    }
    return score;
}

std::vector<PlacementScore> IslandSearch::candidatePlacements(const ModelAsset& asset, int32_t material,
                                                              const std::vector<PaletteSample>& samples,
                                                              const CellTable& positions)
{
    std::vector<PlacementScore> kept;
    const ModelAsset::ConsolePalette& b = asset.materials[size_t(material)].palette;
    if (!b.valid || b.wrapU || b.wrapV || islandWidth(b) == 0 || islandHeight(b) == 0)
        return kept;
    const std::vector<TexelBox>& boxes = islandBoxes(asset, material);
    const PageOf page(b.tpage);
    std::unordered_set<uint64_t> tried;
    for (const PaletteSample& s : samples) {
        if (s.depth != page.depth)
            continue;
        for (const TexelBox& box : boxes) {
            if (std::abs((box[2] - box[0]) - (s.uMax - s.uMin)) > 1 ||
                std::abs((box[3] - box[1]) - (s.vMax - s.vMin)) > 1)
                continue;
            const int32_t dx = sampleColumn(s) * page.texelsPerWord + s.uMin - page.texelOrigin - box[0];
            const int32_t dy = sampleRow(s) + s.vMin - page.row - box[1];
            if (!tried.insert(packPlacement(dx, dy)).second)
                continue;
            const PlacementScore score = scorePlacement(asset, material, samples, positions, dx, dy);
            if (kept.empty() || bestFirst(score, kept.front())) {
                kept.assign(1, score);
            } else if (!bestFirst(kept.front(), score)) {
                kept.push_back(score);
            }
        }
    }
    return kept;
}

uint32_t IslandSearch::agreeingBoxes(const ModelAsset& asset, int32_t material,
                                     const std::vector<PaletteSample>& samples,
                                     const std::vector<std::pair<uint64_t, uint32_t>>& sizes)
{
    const ModelAsset::ConsolePalette& b = asset.materials[size_t(material)].palette;
    const PageOf page(b.tpage);
    const std::vector<TexelBox>& boxes = islandBoxes(asset, material);
    scratchCandidates_.clear();
    for (size_t k = 0; k < boxes.size(); ++k) {
        const TexelBox& box = boxes[k];
        const uint64_t key = sizeKey(page.depth, box[2] - box[0], box[3] - box[1]);
        auto at = std::lower_bound(sizes.begin(), sizes.end(), std::make_pair(key, uint32_t(0)));
        for (; at != sizes.end() && at->first == key; ++at) {
            const PaletteSample& s = samples[at->second];
            const int32_t dx = sampleColumn(s) * page.texelsPerWord + s.uMin - box[0] - page.texelOrigin;
            const int32_t dy = sampleRow(s) + s.vMin - box[1] - page.row;
            scratchCandidates_.emplace_back(packPlacement(dx, dy), uint32_t(k));
        }
    }
    std::sort(scratchCandidates_.begin(), scratchCandidates_.end());
    scratchCandidates_.erase(std::unique(scratchCandidates_.begin(), scratchCandidates_.end()),
                             scratchCandidates_.end());
    uint32_t longest = 0, run = 0;
    for (size_t i = 0; i < scratchCandidates_.size(); ++i) {
        run = i > 0 && scratchCandidates_[i].first == scratchCandidates_[i - 1].first ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

PlacementTotals IslandSearch::scoreAllMaterials(const ModelAsset& asset, const std::vector<PaletteSample>& samples,
                                                const CellTable& positions, int32_t moveDx, int32_t moveDy,
                                                std::vector<PlacementScore>* scores)
{
    PlacementTotals totals;
    if (scores)
        scores->assign(asset.materials.size(), PlacementScore());
    for (size_t m = 0; m < asset.materials.size(); ++m) {
        if (!bound(asset, m))
            continue;
        const PageOf page(asset.materials[m].palette.tpage);
        const PlacementScore score = scorePlacement(asset, int32_t(m), samples, positions, moveDx * page.texelsPerWord,
                                                    moveDy);
        totals.boxesMatched += uint32_t(score.boxesMatched);
        totals.boxesExact += uint32_t(score.boxesExact);
        totals.materialsExact += score.boxesExact != 0 ? 1 : 0;
        if (scores)
            (*scores)[m] = score;
    }
    return totals;
}

PlacementOutcome IslandSearch::placeIslands(IslandPlacements& instance, const ModelAsset& asset,
                                            const std::vector<PaletteSample>& samples, int32_t pageDx, int32_t pageDy)
{
    PlacementOutcome outcome;
    const size_t count = asset.materials.size();
    instance.placements.resize(count);
    std::vector<const PaletteSample*> own(count, nullptr);
    size_t n = 0, k = 0;
    for (size_t m = 0; m < count; ++m) {
        if (!bound(asset, m))
            continue;
        ++n;
        own[m] = findOwnSample(asset.materials[m].palette, samples);
        k += own[m] ? 1 : 0;
    }
    if (k >= 1 && 2 * k >= n) {
        outcome.ownSamples = true;
        instance.moveKnown = false;
        for (size_t m = 0; m < count; ++m) {
            if (!bound(asset, m))
                continue;
            Placement& placement = instance.placements[m];
            if (own[m]) {
                const PageOf page(asset.materials[m].palette.tpage);
                placement = Placement();
                placement.placed = 1;
                placement.pageDx = sampleColumn(*own[m]) - page.column;
                placement.pageDy = sampleRow(*own[m]) - page.row;
                ++outcome.placedBySamples;
            } else if (placement.placed) {
                ++outcome.asLastFound;
            }
        }
    } else {
        CellTable positions;
        for (size_t i = 0; i < samples.size(); ++i) {
            const PaletteSample& s = samples[i];
            positions.add(s.depth, sampleColumn(s) * sampleTexelsPerWord(s) + s.uMin, sampleRow(s) + s.vMin,
                          uint32_t(i));
        }
        positions.seal();
        const uint32_t mustMatch = n <= 1 ? 1 : 2;
        const bool knownBefore = instance.moveKnown;
        const int32_t tested[2] = {knownBefore ? instance.move[0] : pageDx, knownBefore ? instance.move[1] : pageDy};
        std::vector<PlacementScore> scoresAtTested;
        const PlacementTotals current = scoreAllMaterials(asset, samples, positions, tested[0], tested[1],
                                                          &scoresAtTested);
        bool moveKnown = true;
        const uint32_t enough = std::max(2 * current.boxesExact, 4u);

        std::vector<std::pair<uint64_t, uint32_t>> sizes;
        for (size_t i = 0; i < samples.size(); ++i) {
            const PaletteSample& s = samples[i];
            sizes.emplace_back(sizeKey(s.depth, s.uMax - s.uMin, s.vMax - s.vMin), uint32_t(i));
        }
        std::sort(sizes.begin(), sizes.end());
        uint32_t agreeing = 0;
        for (size_t m = 0; m < count && agreeing < enough; ++m)
            if (bound(asset, m))
                agreeing += agreeingBoxes(asset, int32_t(m), samples, sizes);

        int32_t move[2] = {tested[0], tested[1]};
        if (agreeing >= enough) {
            std::vector<std::pair<int32_t, int32_t>> moves;
            for (size_t m = 0; m < count; ++m) {
                if (!bound(asset, m))
                    continue;
                const int32_t perWord = PageOf(asset.materials[m].palette.tpage).texelsPerWord;
                for (const PlacementScore& score : candidatePlacements(asset, int32_t(m), samples, positions)) {
                    if (score.dx % perWord != 0)
                        continue;
                    const std::pair<int32_t, int32_t> candidate(score.dx / perWord, score.dy);
                    if (std::find(moves.begin(), moves.end(), candidate) == moves.end())
                        moves.push_back(candidate);
                }
            }
            PlacementTotals best;
            std::pair<int32_t, int32_t> bestMove(tested[0], tested[1]);
            for (const auto& candidate : moves) {
                const PlacementTotals totals = scoreAllMaterials(asset, samples, positions, candidate.first,
                                                                 candidate.second, nullptr);
                if (totals.materialsExact >= mustMatch && betterTotals(totals, best)) {
                    best = totals;
                    bestMove = candidate;
                }
            }
            if (bestMove != std::make_pair(tested[0], tested[1]) && best.boxesExact >= enough) {
                move[0] = bestMove.first;
                move[1] = bestMove.second;
            }
        }
        const bool stayed = move[0] == tested[0] && move[1] == tested[1];
        if (!knownBefore && stayed)
            moveKnown = current.boxesMatched != 0;
        const int32_t oldMove[2] = {instance.move[0], instance.move[1]};
        instance.moveKnown = moveKnown;
        instance.move[0] = move[0];
        instance.move[1] = move[1];

        std::vector<PlacementScore> scores(count);
        bool clutFollows = false;
        if (moveKnown) {
            for (size_t m = 0; m < count; ++m) {
                if (!bound(asset, m))
                    continue;
                const int32_t perWord = PageOf(asset.materials[m].palette.tpage).texelsPerWord;
                scores[m] = stayed ? scoresAtTested[m]
                                   : scorePlacement(asset, int32_t(m), samples, positions, move[0] * perWord, move[1]);
                clutFollows = clutFollows || (scores[m].boxesMatched != 0 && scores[m].clutFollows);
            }
        }
        const bool moved = move[0] != oldMove[0] || move[1] != oldMove[1];
        for (size_t m = 0; m < count; ++m) {
            if (!bound(asset, m))
                continue;
            const ModelAsset::ConsolePalette& b = asset.materials[m].palette;
            const int32_t perWord = PageOf(b.tpage).texelsPerWord;
            Placement& placement = instance.placements[m];
            if (scores[m].boxesMatched != 0) {
                placement = Placement();
                placement.placed = placement.exact = placement.byMove = 1;
                placement.texelDx = move[0] * perWord;
                placement.dy = move[1];
                placement.clutX = clutFollows ? uint16_t(b.clutX + move[0]) : uint16_t(scores[m].clutX);
                placement.clutY = clutFollows ? uint16_t(b.clutY + move[1]) : uint16_t(scores[m].clutY);
                ++outcome.placedByMove;
            } else if (placement.placed) {
                if (placement.exact && placement.byMove && knownBefore && moveKnown && moved) {
                    placement.texelDx += perWord * (move[0] - oldMove[0]);
                    placement.dy += move[1] - oldMove[1];
                    placement.clutX = uint16_t(placement.clutX + (move[0] - oldMove[0]));
                    placement.clutY = uint16_t(placement.clutY + (move[1] - oldMove[1]));
                }
                ++outcome.asLastFound;
            }
        }
        outcome.moveKnown = moveKnown;
    }
    outcome.moveDx = instance.move[0];
    outcome.moveDy = instance.move[1];
    instance.lastSamples = samples;
    instance.cached = outcome;
    instance.cacheValid = true;
    return outcome;
}

} // namespace qv
