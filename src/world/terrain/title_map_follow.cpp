#include "world/terrain/title_map_follow.h"

#include "world/grid/grid_ops.h"
#include "world/terrain/ground_samples.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint16_t kKindBits = 0x1FF;

// The node rectangle of a cell, both ends inclusive, held inside the height field.
struct NodeSpan {
    uint32_t column0 = 0, column1 = 0;
    uint32_t row0 = 0, row1 = 0;
    bool empty = true;
};

NodeSpan cellNodes(const TerrainSet& set, const TerrainGround& ground, uint32_t cell)
{
    NodeSpan span;
    const uint32_t n = ground.heightsPerCell;
    if (set.grid_width == 0 || ground.heightsAcross == 0 || ground.heightsDown == 0)
        return span;
    const uint32_t column = cell % set.grid_width, row = cell / set.grid_width;
    span.column0 = column * n;
    span.row0 = row * n;
    span.column1 = std::min(span.column0 + n, ground.heightsAcross - 1);
    span.row1 = std::min(span.row0 + n, ground.heightsDown - 1);
    span.empty = span.column0 > span.column1 || span.row0 > span.row1;
    return span;
}

bool holdsNode(const NodeSpan& span, uint32_t column, uint32_t row)
{
    return !span.empty && column >= span.column0 && column <= span.column1 && row >= span.row0 && row <= span.row1;
}

// The least and greatest of a run of values, each taken with 0.
void spanOf(const int16_t* values, size_t count, float& lo, float& hi)
{
    lo = 0;
    hi = 0;
    for (size_t i = 0; i < count; ++i) {
        lo = std::min(lo, float(values[i]));
        hi = std::max(hi, float(values[i]));
    }
}

} // namespace

std::string tooManyDifferingCells(uint32_t cells)
{
    return "the title's map differs from the folder's in " + std::to_string(cells) + " cells, more than " +
           std::to_string(kMostDifferingCells) + ": not this ground's, not followed";
}

void TerrainSet::addCellMargins(TerrainGround& ground, uint32_t cell) const
{
    if (cell >= ground.cellLow.size() || cell >= ground.cellHigh.size())
        return;
    const uint32_t n = ground.heightsPerCell;
    const size_t brickValues = size_t(n + 1) * (n + 1);
    if (cell < ground.reliefBrickIndex.size() && ground.reliefBrickIndex[cell] != 0) {
        const size_t first = size_t(ground.reliefBrickIndex[cell] - 1) * brickValues;
        if (first + brickValues <= ground.reliefBricks.size()) {
            float lo = 0, hi = 0;
            spanOf(ground.reliefBricks.data() + first, brickValues, lo, hi);
            ground.cellLow[cell] += lo * ground.reliefStep * ground.heightStep;
            ground.cellHigh[cell] += hi * ground.reliefStep * ground.heightStep;
        }
    }
    if (ground.detailAcross == 0 || grid_width == 0)
        return;
    const size_t column = cell % grid_width, row = cell / grid_width;
    const size_t at = row * ground.detailAcross + column;
    if (column >= ground.detailAcross || at >= ground.detailAtlas.size() || ground.detailAtlas[at] <= 0)
        return;
    constexpr size_t kBlock = 65, kBlocksAcross = 64;
    const size_t block = size_t(ground.detailAtlas[at] - 1);
    const size_t top = grid_height + (block / kBlocksAcross) * kBlock;
    const size_t left = (block % kBlocksAcross) * kBlock;
    if (left + kBlock > ground.detailAcross || (top + kBlock) * ground.detailAcross > ground.detailAtlas.size())
        return;
    float lo = 0, hi = 0;
    for (size_t r = 0; r < kBlock; ++r) {
        float rowLo = 0, rowHi = 0;
        spanOf(ground.detailAtlas.data() + (top + r) * ground.detailAcross + left, kBlock, rowLo, rowHi);
        lo = std::min(lo, rowLo);
        hi = std::max(hi, rowHi);
    }
    ground.cellLow[cell] += lo * ground.detailAmplitude / 32767;
    ground.cellHigh[cell] += hi * ground.detailAmplitude / 32767;
}

void TitleMapFollow::saveCell(const TerrainGround& ground, const TerrainSet& set, uint32_t cell)
{
    if (savedCells.count(cell))
        return;
    SavedCell saved;
    const NodeSpan span = cellNodes(set, ground, cell);
    if (!span.empty)
        for (uint32_t row = span.row0; row <= span.row1; ++row)
            for (uint32_t column = span.column0; column <= span.column1; ++column) {
                uint16_t code = ground.heights[size_t(row) * ground.heightsAcross + column];
                // A node on the edge of a cell changed before holds that cell's remade code;
                // the folder's code is the one that cell kept.
                for (const auto& [other, kept] : savedCells) {
                    const NodeSpan otherSpan = cellNodes(set, ground, other);
                    if (!holdsNode(otherSpan, column, row))
                        continue;
                    const uint32_t across = otherSpan.column1 - otherSpan.column0 + 1;
                    code = kept.heights[size_t(row - otherSpan.row0) * across + (column - otherSpan.column0)];
                    break;
                }
                saved.heights.push_back(code);
            }
    const uint32_t m = ground.texelsPerCell;
    const uint32_t column = cell % set.grid_width, row = cell / set.grid_width;
    for (uint32_t y = 0; y < m; ++y)
        for (uint32_t x = 0; x < m; ++x) {
            const size_t texel = size_t(row * m + y) * ground.texelsAcross + column * m + x;
            saved.colours.push_back(ground.colour[texel]);
            saved.covers.push_back(ground.cover[texel]);
        }
    saved.low = ground.cellLow[cell];
    saved.high = ground.cellHigh[cell];
    savedCells.emplace(cell, std::move(saved));
}

void TitleMapFollow::restoreCell(TerrainSet& set, TerrainGround& ground, uint32_t cell, ChangedGround boxes)
{
    set.map[cell] = folderMap[cell];
    ground.cellKinds[cell] = folderMap[cell] & kKindBits;
    const auto found = savedCells.find(cell);
    if (found == savedCells.end())
        return;
    const SavedCell& saved = found->second;
    const NodeSpan span = cellNodes(set, ground, cell);
    size_t next = 0;
    if (!span.empty) {
        for (uint32_t row = span.row0; row <= span.row1; ++row)
            for (uint32_t column = span.column0; column <= span.column1; ++column)
                ground.heights[size_t(row) * ground.heightsAcross + column] = saved.heights[next++];
        boxes.heights.add(span.column0, span.row0, span.column1 + 1, span.row1 + 1);
    }
    const uint32_t m = ground.texelsPerCell;
    const uint32_t column = cell % set.grid_width, row = cell / set.grid_width;
    next = 0;
    for (uint32_t y = 0; y < m; ++y)
        for (uint32_t x = 0; x < m; ++x, ++next) {
            const size_t texel = size_t(row * m + y) * ground.texelsAcross + column * m + x;
            ground.colour[texel] = saved.colours[next];
            ground.cover[texel] = saved.covers[next];
        }
    boxes.texels.add(column * m, row * m, column * m + m, row * m + m);
    ground.cellLow[cell] = saved.low;
    ground.cellHigh[cell] = saved.high;
    boxes.cells.add(column, row, column + 1, row + 1);
    savedCells.erase(found);
}

void remakeTitleCell(TitleMapFollow& follow, const TerrainSet& set, TerrainGround& ground, uint32_t cell,
                     ChangedGround boxes)
{
    const uint32_t n = ground.heightsPerCell;
    const uint32_t column = cell % set.grid_width, row = cell / set.grid_width;
    const NodeSpan span = cellNodes(set, ground, cell);
    const float sign = set.ydown ? -1.0f : 1.0f;
    const size_t brickValues = size_t(n + 1) * (n + 1);
    const int16_t* brick = nullptr;
    if (cell < ground.reliefBrickIndex.size() && ground.reliefBrickIndex[cell] != 0) {
        const size_t first = size_t(ground.reliefBrickIndex[cell] - 1) * brickValues;
        if (first + brickValues <= ground.reliefBricks.size())
            brick = ground.reliefBricks.data() + first;
    }
    if (!span.empty && n > 0) {
        for (uint32_t r = span.row0; r <= span.row1; ++r)
            for (uint32_t c = span.column0; c <= span.column1; ++c) {
                float height = 0;
                if (!sampleNodeHeight(set, follow.kindTriangles, n, c, r, height, nullptr, nullptr))
                    continue;
                const float relief = brick ? float(brick[size_t(r - span.row0) * (n + 1) + (c - span.column0)]) *
                                                 ground.reliefStep
                                           : 0;
                const float code = (height * sign - ground.heightBase) / ground.heightStep + relief;
                ground.heights[size_t(r) * ground.heightsAcross + c] = uint16_t(std::clamp(code, 0.0f, 65535.0f));
            }
        boxes.heights.add(span.column0, span.row0, span.column1 + 1, span.row1 + 1);
    }
    const uint32_t m = ground.texelsPerCell;
    for (uint32_t y = 0; y < m; ++y)
        for (uint32_t x = 0; x < m; ++x) {
            const uint32_t tx = column * m + x, ty = row * m + y;
            uint32_t colour = 0;
            uint8_t cover = 0;
            if (!set.sampleTexel(follow.kindTriangles, m, tx, ty, colour, cover))
                continue;
            const size_t texel = size_t(ty) * ground.texelsAcross + tx;
            ground.colour[texel] = colour;
            ground.cover[texel] = cover;
        }
    boxes.texels.add(column * m, row * m, column * m + m, row * m + m);
}

bool followTitleMap(TitleMapFollow& follow, TerrainSet& set, TerrainGround& ground,
                    const std::vector<uint16_t>& titleMap, ChangedGround boxes)
{
    if (!ground.built || ground.heights.empty() || ground.colour.empty())
        return false;
    if (follow.folderMap.empty())
        follow.folderMap = set.map;
    if (titleMap == follow.lastTitleMap)
        return false;
    follow.lastTitleMap = titleMap;
    if (titleMap.size() != follow.folderMap.size()) {
        follow.reason = "the title's map is not the folder's size";
        return false;
    }
    // A ground whose per-cell records do not cover its map cannot be changed cell by cell.
    const size_t cells = size_t(set.grid_width) * set.grid_height;
    if (set.grid_width == 0 || set.map.size() != cells || titleMap.size() != cells || ground.cellKinds.size() < cells ||
        ground.cellLow.size() < cells || ground.cellHigh.size() < cells ||
        ground.heights.size() < size_t(ground.heightsAcross) * ground.heightsDown ||
        ground.colour.size() < size_t(ground.texelsAcross) * ground.texelsDown ||
        ground.cover.size() < ground.colour.size() || ground.texelsAcross < set.grid_width * ground.texelsPerCell ||
        ground.texelsDown < set.grid_height * ground.texelsPerCell) {
        follow.reason = "the ground's records do not cover its map";
        return false;
    }
    uint32_t differing = 0;
    std::map<uint32_t, uint32_t> wanted;
    for (uint32_t j = 0; j < titleMap.size(); ++j) {
        const uint32_t a = titleMap[j] & kKindBits, b = follow.folderMap[j] & kKindBits;
        if (a == b)
            continue;
        ++differing;
        if (set.validKind(a))
            wanted.emplace(j, a);
    }
    follow.cellsDiffering = differing;
    if (differing > kMostDifferingCells) {
        follow.reason = tooManyDifferingCells(differing);
        return false;
    }
    follow.reason.clear();
    if (wanted == follow.overrides)
        return false;
    if (follow.kindTriangles.empty()) {
        follow.kindTriangles.resize(set.kinds.size());
        for (size_t k = 0; k < set.kinds.size(); ++k)
            follow.kindTriangles[k].build(set, set.kinds[k]);
    }
    for (const auto& [cell, kind] : follow.overrides)
        if (!wanted.count(cell))
            follow.restoreCell(set, ground, cell, boxes);
    for (const auto& [cell, kind] : wanted) {
        const auto held = follow.overrides.find(cell);
        if (held != follow.overrides.end() && held->second == kind)
            continue;
        follow.saveCell(ground, set, cell);
        set.map[cell] = uint16_t((set.map[cell] & ~kKindBits) | kind);
        ground.cellKinds[cell] = uint16_t(kind);
        ground.cellLow[cell] = set.kinds[kind - 1].minY;
        ground.cellHigh[cell] = set.kinds[kind - 1].maxY;
        set.addCellMargins(ground, cell);
        boxes.cells.add(cell % set.grid_width, cell / set.grid_width, cell % set.grid_width + 1,
                        cell / set.grid_width + 1);
    }
    for (const auto& [cell, kind] : wanted)
        remakeTitleCell(follow, set, ground, cell, boxes);
    follow.overrides = std::move(wanted);
    set.listBuildingCells(ground);
    ++follow.remakes;
    return true;
}

} // namespace qv
