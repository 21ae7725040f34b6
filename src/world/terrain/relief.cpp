#include "world/terrain/relief.h"

#include "world/grid/distance_field.h"
#include "world/terrain/forest_map.h"
#include "world/terrain/relief_file.h"
#include "world/terrain/resample_byte_grid.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float metresPerUnit(const TerrainSet& set)
{
    return set.units > 0 ? set.units : 0.2028f;
}

bool hasBuilding(const TerrainSet& set, const TerrainGround& ground, uint32_t column, uint32_t row)
{
    const uint32_t kind = set.mapKind(column, row);
    return set.validKind(kind) && kind <= ground.buildingRanges.size() && ground.buildingRanges[kind - 1][1] > 0;
}

void resetRelief(TerrainGround& g)
{
    g.reliefBrickIndex.clear();
    g.reliefBricks.clear();
    g.reliefLand.clear();
    g.reliefForest.clear();
    g.reliefHill.clear();
    g.detailAtlas.clear();
    g.reliefCells = g.reliefNodesMoved = g.reliefCellsRefused = 0;
    g.reliefBareToForest = g.reliefForestToBare = 0;
    g.detailAcross = g.detailDown = g.detailCells = 0;
    g.reliefMostMoved = g.detailAmplitude = g.detailMost = 0;
    g.reliefStep = 1;
    g.reliefNote.clear();
}

float distanceToSegment(float px, float pz, float ax, float az, float bx, float bz)
{
    const float dx = bx - ax, dz = bz - az;
    const float length = dx * dx + dz * dz;
    const float t = length > 0 ? std::clamp(((px - ax) * dx + (pz - az) * dz) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = px - (ax + t * dx), ez = pz - (az + t * dz);
    return std::sqrt(ex * ex + ez * ez);
}

// Moves the nodes of the file's cells by their offsets into `next`; nodes the buildings
// hold stay.
class ReliefFit {
public:
    ReliefFit(const TerrainSet& set, TerrainGround& ground, const ReliefFile& file)
        : set_(set), g_(ground), file_(file), n_(ground.heightsPerCell), step_(file.side / n_)
    {}

    void run()
    {
        resampleReliefGrid(file_, g_, file_.land, g_.reliefLand);
        resampleReliefGrid(file_, g_, file_.forest, g_.reliefForest);
        resampleReliefGrid(file_, g_, file_.hill, g_.reliefHill);
        const size_t nodes = g_.heights.size();
        old_.resize(nodes);
        for (size_t i = 0; i < nodes; ++i)
            old_[i] = float(g_.heights[i]) * g_.heightStep + g_.heightBase;
        next_ = old_;
        metres_ = metresPerUnit(set_);
        const bool margin = set_.relief_built_margin > 0;
        if (margin)
            holdNearBuildings();
        moveCells(margin);
        restoreBuildings(margin);
        encode();
        reliefDetail(set_, file_, g_);
        reliefCover(set_, g_);
        if (g_.reliefNodesMoved > 0 || g_.reliefBareToForest + g_.reliefForestToBare > 0) {
            const bool landMask = g_.reliefLand.size() == size_t(g_.forestAcross) * g_.forestDown;
            buildForestMap(set_, g_, n_, g_.texelsPerCell,
                           landMask ? std::span<const uint8_t>(g_.reliefLand) : std::span<const uint8_t>());
        }
    }

private:
    size_t node(uint32_t column, uint32_t row) const { return size_t(row) * g_.heightsAcross + column; }

    void holdNearBuildings()
    {
        std::vector<uint8_t> mask;
        buildingNodeMask(set_, g_, mask);
        std::vector<float> distance;
        distanceField(mask, g_.heightsAcross, g_.heightsDown, distance);
        const float reach = set_.relief_built_margin / metres_ / (set_.cell / float(n_));
        held_.assign(old_.size(), 0);
        for (size_t i = 0; i < held_.size() && i < distance.size(); ++i)
            held_[i] = distance[i] <= reach;
    }

    void moveCells(bool margin)
    {
        const uint32_t a = file_.side;
        const size_t blockNodes = size_t(a + 1) * (a + 1);
        for (size_t f = 0; f < file_.cells.size(); ++f) {
            const uint32_t cx = file_.cells[f] % file_.width, cz = file_.cells[f] / file_.width;
            const int16_t* block = file_.blocks.data() + f * blockNodes;
            if (!margin && hasBuilding(set_, g_, cx, cz)) {
                if (std::any_of(block, block + blockNodes, [](int16_t v) { return v != 0; }))
                    ++g_.reliefCellsRefused;
                continue;
            }
            bool refused = false;
            for (uint32_t s = 0; s <= n_; ++s)
                for (uint32_t t = 0; t <= n_; ++t) {
                    const uint64_t column = uint64_t(cx) * n_ + t, row = uint64_t(cz) * n_ + s;
                    if (column >= g_.heightsAcross || row >= g_.heightsDown)
                        continue;
                    const int16_t v = block[size_t(s * step_) * (a + 1) + t * step_];
                    const size_t at = node(uint32_t(column), uint32_t(row));
                    if (!held_.empty() && held_[at] && v != 0) {
                        refused = true;
                        continue;
                    }
                    next_[at] = old_[at] + float(v) / float(file_.scale);
                }
            g_.reliefCellsRefused += refused;
        }
    }

    void restoreBuildings(bool margin)
    {
        if (margin) {
            for (size_t i = 0; i < held_.size(); ++i)
                if (held_[i])
                    next_[i] = old_[i];
            return;
        }
        for (uint32_t cz = 0; cz < set_.grid_height; ++cz)
            for (uint32_t cx = 0; cx < set_.grid_width; ++cx) {
                if (!hasBuilding(set_, g_, cx, cz))
                    continue;
                for (uint32_t row = cz * n_; row <= std::min(cz * n_ + n_, g_.heightsDown - 1); ++row)
                    for (uint32_t column = cx * n_; column <= std::min(cx * n_ + n_, g_.heightsAcross - 1); ++column)
                        next_[node(column, row)] = old_[node(column, row)];
            }
    }

    void encode()
    {
        float most = 0;
        uint32_t moved = 0;
        for (size_t i = 0; i < old_.size(); ++i)
            if (next_[i] != old_[i]) {
                ++moved;
                most = std::max(most, std::fabs(next_[i] - old_[i]));
            }
        g_.reliefBrickIndex.assign(size_t(set_.grid_width) * set_.grid_height, 0);
        // A relief that moves nothing leaves the heights as the layers coded them.
        if (moved == 0)
            return;
        const auto [low, high] = std::minmax_element(next_.begin(), next_.end());
        const float lo = *low, hi = *high;
        g_.heightBase = lo;
        g_.heightStep = std::max(0.001f, hi - lo) / 65535;
        for (size_t i = 0; i < next_.size(); ++i)
            g_.heights[i] = uint16_t(std::clamp(std::round((next_[i] - lo) / g_.heightStep), 0.0f, 65535.0f));
        g_.reliefNodesMoved = moved;
        g_.reliefMostMoved = most * metres_;
        g_.reliefStep = std::max(1.0f, std::ceil(most / g_.heightStep / 32767));

        const float unit = g_.reliefStep * g_.heightStep;
        std::vector<int16_t> brick(size_t(n_ + 1) * (n_ + 1));
        for (uint32_t row = 0; row < set_.grid_height; ++row)
            for (uint32_t column = 0; column < set_.grid_width; ++column) {
                bool any = false;
                float cellLo = 1e30f, cellHi = -1e30f;
                for (uint32_t s = 0; s <= n_; ++s)
                    for (uint32_t t = 0; t <= n_; ++t) {
                        const size_t at = node(std::min(column * n_ + t, g_.heightsAcross - 1),
                                               std::min(row * n_ + s, g_.heightsDown - 1));
                        const float v = std::clamp(std::round((next_[at] - old_[at]) / unit), -32768.0f, 32767.0f);
                        brick[size_t(s) * (n_ + 1) + t] = int16_t(v);
                        any = any || v != 0;
                        cellLo = std::min(cellLo, next_[at]);
                        cellHi = std::max(cellHi, next_[at]);
                    }
                if (!any)
                    continue;
                g_.reliefBricks.insert(g_.reliefBricks.end(), brick.begin(), brick.end());
                const size_t cell = size_t(row) * set_.grid_width + column;
                g_.reliefBrickIndex[cell] = ++g_.reliefCells;
                if (cell < g_.cellLow.size() && cell < g_.cellHigh.size()) {
                    g_.cellLow[cell] = std::min(g_.cellLow[cell], cellLo);
                    g_.cellHigh[cell] = std::max(g_.cellHigh[cell], cellHi);
                }
            }
        g_.altitudeMin = std::min(g_.altitudeMin, lo);
        g_.altitudeMax = std::max(g_.altitudeMax, hi);
    }

    const TerrainSet& set_;
    TerrainGround& g_;
    const ReliefFile& file_;
    const uint32_t n_;
    const uint32_t step_;
    float metres_ = 0.2028f;
    std::vector<float> old_, next_;
    std::vector<uint8_t> held_;
};

} // namespace

void fitReliefToGrid(const TerrainSet& set, TerrainGround& ground)
{
    resetRelief(ground);
    const uint32_t n = ground.heightsPerCell;
    if (set.relief_data.empty() || ground.heights.empty() || n == 0)
        return;
    ReliefFile file;
    std::string reason;
    if (!readReliefFile(set.relief_data, file, &reason)) {
        ground.reliefNote = set.relief + ": " + reason;
        return;
    }
    if (file.width != set.grid_width || file.height != set.grid_height) {
        ground.reliefNote = set.relief + ": made for another grid";
        return;
    }
    if (file.side % n != 0) {
        ground.reliefNote = set.relief + ": made at " + std::to_string(file.side) +
                            " nodes a cell, which the ground's " + std::to_string(n) + " does not divide";
        return;
    }
    ReliefFit(set, ground, file).run();
}

void resampleReliefGrid(const ReliefFile& file, const TerrainGround& ground, const std::vector<uint8_t>& section,
                        std::vector<uint8_t>& out)
{
    resampleByteGrid(section, file.sectionWidth, file.sectionHeight, out, ground.forestAcross, ground.forestDown);
}

void buildingNodeMask(const TerrainSet& set, const TerrainGround& ground, std::vector<uint8_t>& out)
{
    out.assign(size_t(ground.heightsAcross) * ground.heightsDown, 0);
    const uint32_t n = ground.heightsPerCell;
    if (n == 0 || ground.cellKinds.size() != size_t(set.grid_width) * set.grid_height)
        return;
    const float g = set.cell / float(n), h = 0.70711f * g;
    const int64_t lastColumn = int64_t(ground.heightsAcross) - 1, lastRow = int64_t(ground.heightsDown) - 1;
    for (uint32_t i = 0; i < set.grid_height; ++i)
        for (uint32_t j = 0; j < set.grid_width; ++j) {
            const uint32_t kind = ground.cellKinds[size_t(i) * set.grid_width + j];
            if (kind == 0 || kind > ground.buildingRanges.size() || ground.buildingRanges[kind - 1][1] < 3)
                continue;
            const auto [first, count] = ground.buildingRanges[kind - 1];
            const float cx = (float(j) + 0.5f) * set.cell, cz = (float(i) + 0.5f) * set.cell;
            for (uint32_t v = first; v + 2 < first + count; v += 3) {
                float x[3], z[3];
                for (int c = 0; c < 3; ++c) {
                    x[c] = cx + ground.buildingVertices[size_t(v + uint32_t(c)) * 12];
                    z[c] = cz + ground.buildingVertices[size_t(v + uint32_t(c)) * 12 + 2];
                }
                const float area = (x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0]);
                const float lowX = std::min({x[0], x[1], x[2]}), highX = std::max({x[0], x[1], x[2]});
                const float lowZ = std::min({z[0], z[1], z[2]}), highZ = std::max({z[0], z[1], z[2]});
                const int64_t k0 = std::max<int64_t>(0, int64_t(std::floor((lowX - h) / g)));
                const int64_t k1 = std::min<int64_t>(lastColumn, int64_t(std::ceil((highX + h) / g)));
                const int64_t l0 = std::max<int64_t>(0, int64_t(std::floor((lowZ - h) / g)));
                const int64_t l1 = std::min<int64_t>(lastRow, int64_t(std::ceil((highZ + h) / g)));
                for (int64_t l = l0; l <= l1; ++l)
                    for (int64_t k = k0; k <= k1; ++k) {
                        uint8_t& mark = out[size_t(l) * ground.heightsAcross + size_t(k)];
                        if (mark)
                            continue;
                        const float px = float(k) * g, pz = float(l) * g;
                        const auto side = [&](int a, int b) {
                            return (x[b] - x[a]) * (pz - z[a]) - (z[b] - z[a]) * (px - x[a]);
                        };
                        const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
                        const bool inside = std::fabs(area) > 0.001f &&
                                            ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0));
                        const bool near = distanceToSegment(px, pz, x[0], z[0], x[1], z[1]) <= h ||
                                          distanceToSegment(px, pz, x[1], z[1], x[2], z[2]) <= h ||
                                          distanceToSegment(px, pz, x[2], z[2], x[0], z[0]) <= h;
                        if (inside || near)
                            mark = 1;
                    }
            }
        }
}

} // namespace qv
