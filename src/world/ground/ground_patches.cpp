// The advanced ground's patches in view: a quadtree over the ground, fine near the title's
// camera and coarse far away, each leaf told whether it may hold marks, bare ground, water or
// buildings; and the building cells and standing structures in view.
#include "world/ground/terrain_stage.h"

#include "world/ground/patch_skirts.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Quads along a patch's side at most.
constexpr uint32_t kMostQuads = 64;
// Beyond this view depth a patch is drawn with the far programs.
constexpr float kFarDepth = 65536;
// Root squares along a side of the range at most.
constexpr float kMostRootsAcross = 1024;
// A quad's side in the picture's pixels at least, over the rectangle its patch covers: each
// triangle then spans eight pixels or more. The ground's colour is its pixels' own (its maps
// read at each pixel's point, a flat normal), so finer quads move only the surface's depth by
// less than its curve between nodes; and each triangle costs the device its set-up, and every
// block of pixels it touches a run of the pixel program, however few of them it covers.
constexpr float kQuadPixels = 4;

// The largest of 1, 2, 4 ... 64 quads along a side not above the ratio (1 below it).
uint32_t quadsNotAbove(float ratio)
{
    uint32_t quads = 1;
    while (ratio >= 2.0f * float(quads) && quads < kMostQuads)
        quads *= 2;
    return quads;
}

// Appends the wrapped part p..q of a repeating block blockStart..blockStart + R - 1.
void wrapInto(int64_t p, int64_t q, int64_t blockStart, int64_t repeat, std::array<std::pair<int64_t, int64_t>, 5>& out,
              uint32_t& count)
{
    const int64_t blockEnd = blockStart + repeat - 1;
    const int64_t length = q - p + 1;
    if (length >= repeat) {
        out[count++] = {blockStart, blockEnd};
        return;
    }
    const int64_t start = (p & (repeat - 1)) + blockStart;
    const int64_t end = start + length - 1;
    if (end <= blockEnd) {
        out[count++] = {start, end};
        return;
    }
    out[count++] = {start, blockEnd};
    out[count++] = {blockStart, blockStart + (end - blockEnd) - 1};
}

// The cell-table flag of a square: set when the widened index range leaves the table, else
// when anything in it counts.
bool tableFlag(const CoverageSum& sum, double x0, double x1, double z0, double z1, double perCell, int64_t widen)
{
    const int64_t ax = int64_t(std::floor(x0 * perCell)) - widen, bx = int64_t(std::floor(x1 * perCell)) + widen;
    const int64_t az = int64_t(std::floor(z0 * perCell)) - widen, bz = int64_t(std::floor(z1 * perCell)) + widen;
    if (ax < 0 || az < 0 || bx >= int64_t(sum.width) || bz >= int64_t(sum.height))
        return true;
    return sum.count(uint32_t(ax), uint32_t(az), uint32_t(bx + 1), uint32_t(bz + 1)) != 0;
}

bool powerOfTwo(double value)
{
    return value > 0 && std::exp2(std::round(std::log2(value))) == value;
}

// The height nodes along a side of the square px, pz, s when its corners sit on them, its
// first on an even node both ways, with the node spacing a power of two (so that the
// programs' placing of a corner among the nodes is exact); 0 otherwise.
uint32_t nodesAlong(double px, double pz, double s, double cell, double perCell, double originX, double originZ)
{
    // Past 2^24 units a float no longer holds every corner the programs place.
    constexpr double kExact = 16777216;
    const double spacing = cell / perCell;
    if (std::max(std::fabs(px), std::fabs(pz)) + s > kExact || !powerOfTwo(cell) || !powerOfTwo(perCell) ||
        !powerOfTwo(s / spacing) || s < spacing)
        return 0;
    const double across = (px - originX) / spacing, down = (pz - originZ) / spacing;
    if (std::fmod(across, 2.0) != 0 || std::fmod(down, 2.0) != 0)
        return 0;
    return uint32_t(s / spacing);
}

} // namespace

uint32_t TerrainStage::pictureQuads(float px, float pz, float s, float rawLow, float rawHigh) const
{
    // The surface between its lowest and highest ground (its skirts stand behind its
    // neighbours).
    const std::array<float, 2> extent = boxOnScreen(px, px + s, -rawHigh, -rawLow, pz, pz + s);
    return quadsNotAbove(std::sqrt(extent[0] * extent[1]) * pictureScale / kQuadPixels);
}

uint32_t repeatRanges(int64_t first, int64_t last, int64_t count, int64_t repeat,
                      std::array<std::pair<int64_t, int64_t>, 5>& out)
{
    uint32_t pairs = 0;
    if (first > last || count <= 0)
        return 0;
    if (std::max<int64_t>(first, 0) <= std::min(last, count - 1))
        out[pairs++] = {std::max<int64_t>(first, 0), std::min(last, count - 1)};
    if (first < 0) {
        if (repeat <= 0)
            out[pairs++] = {0, 0};
        else
            wrapInto(first, std::min<int64_t>(last, -1), 0, repeat, out, pairs);
    }
    if (last > count - 1) {
        if (repeat <= 0)
            out[pairs++] = {count - 1, count - 1};
        else
            wrapInto(std::max(first, count), last, count - repeat, repeat, out, pairs);
    }
    return pairs;
}

void TerrainStage::buildPatches()
{
    patches.clear();
    pieces.clear();
    piecedPatches = piecesLeftOut = 0;
    detailPatches = 0;
    detailTriangles = 0;
    nodesVisited = nodesCulled = 0;
    refine = 1;
    if (!set || !ground || !options || !(set->cell > 0))
        return;
    const float units = terrainUnits(*set);
    const float eye = std::max(-camera.position[1] * units, 50.0f);
    // The horizon's distance from the eye, plus 20 km, unless a range is set.
    const float metres = options->terrainRange > 0 ? options->terrainRange * 1000.0f
                                                   : std::sqrt(eye * 12742000.0f) * 1.15f + 20000.0f;
    const float root = set->cell * 64;
    // A ground folder's tiny cells or units must not make a frame walk millions of roots.
    const float range = std::min(std::min(metres, 400000.0f) / units, kMostRootsAcross / 2 * root);
    if (options->waterMode == WaterMode::physical && options->mesh > 1) {
        const float altitude = options->meshAltitude;
        const float f = altitude <= 1 ? 1.0f
                                      : std::clamp((altitude - eye) / std::max(0.75f * altitude, 1.0f), 0.0f, 1.0f);
        refine = (options->mesh - 1) * f + 1;
    }

    const float cx = camera.position[0], cz = camera.position[2];
    const auto firstRow = int64_t(std::floor((cz - range) / root)), lastRow = int64_t(std::floor((cz + range) / root));
    const auto firstColumn = int64_t(std::floor((cx - range) / root));
    const auto lastColumn = int64_t(std::floor((cx + range) / root));
    for (int64_t j = firstRow; j <= lastRow; ++j)
        for (int64_t i = firstColumn; i <= lastColumn; ++i)
            subdividePatch(float(i) * root, float(j) * root, root, range);

    std::stable_sort(patches.begin(), patches.end(), [](const GroundPatch& a, const GroundPatch& b) {
        if (a.far != b.far)
            return a.far;
        if (a.quads != b.quads)
            return a.quads > b.quads;
        return a.distance < b.distance;
    });
    PatchHeights heights;
    heights.codes = ground->heights.size() >= size_t(ground->heightsAcross) * ground->heightsDown
                        ? ground->heights.data()
                        : nullptr;
    heights.across = ground->heightsAcross;
    heights.down = ground->heightsDown;
    heights.originX = float(set->origin_x) * set->cell;
    heights.originZ = float(set->origin_z) * set->cell;
    heights.cell = set->cell;
    heights.perCell = float(ground->heightsPerCell);
    heights.base = ground->heightBase;
    heights.step = ground->heightStep;
    markPatchSkirts(patches, heights);
    // Among patches of one ring and level, those whose skirts all lie flat on their edges
    // follow the rest, nearer first still: they are drawn as their grids alone, one run a
    // level rather than a run wherever they fall between patches that hang a skirt.
    std::stable_sort(patches.begin(), patches.end(), [](const GroundPatch& a, const GroundPatch& b) {
        if (a.far != b.far)
            return a.far;
        if (a.quads != b.quads)
            return a.quads > b.quads;
        return hangsSkirt(a) && !hangsSkirt(b);
    });
    cutPatchPieces();
}

void TerrainStage::subdividePatch(float px, float pz, float s, float r)
{
    const float cx = camera.position[0], cz = camera.position[2];
    if (px + s < cx - r || px > cx + r || pz + s < cz - r || pz > cz + r)
        return;
    const float cell = set->cell;
    float low = 0, high = 0, rawHigh = 0, rawLow = 0;
    heightRange(int32_t(std::floor(px / cell)), int32_t(std::floor(pz / cell)),
                std::max(1, int32_t(std::floor(s / cell + 0.5f))), low, high, &rawHigh, &rawLow);
    const float d = std::max({px - cx, cx - (px + s), pz - cz, cz - (pz + s), 0.0f});
    ++nodesVisited;

    // The far side of the square drops by the planet's curvature.
    const float drop = (s * 1.4142f + d) * (s * 1.4142f + d) / (2 * constants.tMisc[0]);
    float nearest = 0;
    if (boxOutsideView(px, px + s, -high, -low + drop, pz, pz + s, &nearest)) {
        ++nodesCulled;
        return;
    }
    const float eye = -camera.position[1];
    const float v = std::max({low - eye, eye - high, 0.0f});
    const float distance = std::sqrt(d * d + v * v);

    const bool refined = refine > 1 && water.built && water.surfaceLevel + 1 >= rawHigh;
    const float j = refined ? refine : 1.0f;
    const float q = std::max(distance * 0.004f / j, cell / (64 * j));
    if (s > cell / j + 1 && s / q > 64) {
        const float half = s / 2;
        subdividePatch(px, pz, half, r);
        subdividePatch(px + half, pz, half, r);
        subdividePatch(px, pz + half, half, r);
        subdividePatch(px + half, pz + half, half, r);
        return;
    }

    GroundPatch patch;
    patch.x0 = px;
    patch.z0 = pz;
    patch.size = s;
    // The finer the distance asks for, the picture's pixels bound: ground seen edge-on or
    // from far off takes no more quads than the pixels it covers allow.
    patch.quads = std::min(quadsNotAbove(s / q), pictureQuads(px, pz, s, rawLow, rawHigh));
    const double gx0 = double(px) / cell - set->origin_x, gx1 = double(px + s) / cell - set->origin_x;
    const double gz0 = double(pz) / cell - set->origin_z, gz1 = double(pz + s) / cell - set->origin_z;
    patch.marks = marksSum.table.empty() ? !layers.cellMarks.empty() : tableFlag(marksSum, gx0, gx1, gz0, gz1, 1, 1);
    patch.bare = bareSum.table.empty() ? !ground->bareMap.empty()
                                       : tableFlag(bareSum, gx0, gx1, gz0, gz1, double(ground->forestTexelsPerCell), 2);
    patch.water = waterSum.table.empty() || tableFlag(waterSum, gx0, gx1, gz0, gz1, double(ground->texelsPerCell), 2);
    patch.buildings = mayHoldBuildings(px, pz, s);
    patch.refined = refined;
    patch.nodes = nodesAlong(px, pz, s, cell, double(ground->heightsPerCell), double(set->origin_x) * cell,
                             double(set->origin_z) * cell);
    if (refined) {
        ++detailPatches;
        detailTriangles += 2 * patch.quads * (patch.quads + 4);
    }
    patch.nearDepth = nearest;
    patch.far = nearest > kFarDepth;
    patch.distance = distance;
    patch.low = low;
    patch.high = high;
    patches.push_back(patch);
}

bool TerrainStage::mayHoldBuildings(float x, float z, float s) const
{
    if (!set)
        return true;
    const float cell = set->cell;
    if (buildingRectangles.size() >= 8 && buildingRectangles[0] >= 0.5f) {
        const auto count = size_t(buildingRectangles[0]);
        if (buildingRectangles.size() < 8 + 8 * count)
            return true;
        for (size_t i = 0; i < count; ++i) {
            const float* rect = &buildingRectangles[8 + 8 * i];
            if (rect[0] <= x + s + cell && rect[2] >= x - cell && rect[1] <= z + s + cell && rect[3] >= z - cell)
                return true;
        }
    }
    if (buildingCellSum.table.empty())
        return true;
    const int64_t repeat = set->edge_repeat;
    if (repeat >= 1 && (repeat & (repeat - 1)) != 0)
        return true;
    const int64_t r = set->repeatsEdge() ? repeat : 0;
    std::array<std::pair<int64_t, int64_t>, 5> columns{}, rows{};
    const uint32_t columnParts = repeatRanges(int64_t(std::floor(x / cell)) - set->origin_x - 1,
                                              int64_t(std::floor((x + s) / cell)) - set->origin_x + 1, set->grid_width,
                                              r, columns);
    const uint32_t rowParts = repeatRanges(int64_t(std::floor(z / cell)) - set->origin_z - 1,
                                           int64_t(std::floor((z + s) / cell)) - set->origin_z + 1, set->grid_height, r,
                                           rows);
    for (uint32_t a = 0; a < rowParts; ++a)
        for (uint32_t b = 0; b < columnParts; ++b)
            if (buildingCellSum.count(uint32_t(columns[b].first), uint32_t(rows[a].first),
                                      uint32_t(columns[b].second + 1), uint32_t(rows[a].second + 1)) != 0)
                return true;
    return false;
}

void TerrainStage::collectBuildingsInView()
{
    structureLods.clear();
    buildingCellsInView.clear();
    if (!options || !options->terrainBuildings || !set || !ground)
        return;
    const float half = set->cell / 2;
    for (size_t i = 0; i < ground->buildingCells.size(); ++i) {
        const TerrainGround::BuildingCell& cell = ground->buildingCells[i];
        if (cell.kind < 1 || cell.kind > set->kinds.size())
            continue;
        const TerrainKind& kind = set->kinds[cell.kind - 1];
        if (!boxOutsideView(cell.x - half, cell.x + half, -kind.maxY, -kind.minY, cell.z - half, cell.z + half))
            buildingCellsInView.push_back(uint32_t(i));
    }
    if (!structuresStood)
        return;
    const double metresPerUnit = terrainUnits(*set);
    for (size_t p = 0; p < structures.placements.size(); ++p) {
        const StructurePlacement& placement = structures.placements[p];
        if (!placement.standing)
            continue;
        const float* b = placement.bounds; // min x, y, z, max x, y, z
        if (boxOutsideView(b[0], b[3], b[1], b[4], b[2], b[5]))
            continue;
        double squared = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double c = camera.position[axis];
            const double gap = c - std::clamp(c, double(b[axis]), double(b[axis + 3]));
            squared += gap * gap;
        }
        structures.chooseLod(uint32_t(p), std::sqrt(squared) * metresPerUnit, structureLods);
    }
}

} // namespace qv
