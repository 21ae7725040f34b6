#include "world/ground/terrain_stage.h"

#include "world/ground/look_from.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace qv {
namespace {

constexpr float kUnits = 0.25f;
constexpr float kCell = 64;
constexpr uint32_t kSide = 32;

// A 32 x 32 ground of rolling heights (under the 64 units of margin apart) seen by the stage.
struct PatchRig {
    RendererOptions options;
    std::unique_ptr<TerrainStage> stage = std::make_unique<TerrainStage>(TerrainStageTasks{});

    PatchRig()
    {
        options.terrainMode = TerrainMode::advanced;
        options.terrainRange = 3; // km: 12000 units
        TerrainStage& s = *stage;
        s.options = &options;
        s.set = std::make_unique<TerrainSet>();
        s.set->units = kUnits;
        s.set->cell = kCell;
        s.set->grid_width = s.set->grid_height = kSide;
        s.ground = std::make_unique<TerrainGround>();
        for (uint32_t row = 0; row < kSide; ++row)
            for (uint32_t column = 0; column < kSide; ++column) {
                const float low = 15 + 15 * std::sin(float(column) * 0.7f) * std::cos(float(row) * 0.4f);
                s.ground->cellLow.push_back(low);
                s.ground->cellHigh.push_back(low + 10);
            }
        s.ground->altitudeMin = 0;
        s.ground->altitudeMax = 40;
        s.ground->built = true;
        s.constants.tMisc[0] = 6371000 / kUnits;
    }

    // The camera at (x, height up, z), turned by yaw about the vertical and pitched down.
    void look(float x, float height, float z, float yaw, float pitch)
    {
        test::lookFrom(stage->camera, x, height, z, yaw, pitch);
    }

    // A view drawn from the ranges, turned anywhere about the vertical: its x and z across,
    // its height up, its pitch tilt. Returns its x and z.
    struct Views {
        float acrossLow, acrossHigh, upLow, upHigh, tiltLow, tiltHigh;
    };
    std::array<float, 2> lookAtRandom(std::mt19937& random, const Views& v)
    {
        std::uniform_real_distribution<float> across(v.acrossLow, v.acrossHigh), up(v.upLow, v.upHigh),
            turn(-3.14159f, 3.14159f), tilt(v.tiltLow, v.tiltHigh);
        const float cx = across(random), cz = across(random);
        // Drawn one by one, last argument first, as GCC worked them out: the order a call's
        // arguments are worked out in is the compiler's.
        const float tilted = tilt(random);
        const float turned = turn(random);
        const float height = up(random);
        look(cx, height, cz, turned, tilted);
        return {cx, cz};
    }

    // Whether a ground point (y downward) shows on the screen, by projecting it.
    bool pointSeen(float x, float y, float z) const
    {
        const TerrainStage& s = *stage;
        const float* r = s.camera.rotation;
        const float d[3] = {x - s.camera.position[0], y - s.camera.position[1], z - s.camera.position[2]};
        const float vz = r[6] * d[0] + r[7] * d[1] + r[8] * d[2];
        if (vz <= 1)
            return false;
        const float sx = s.centreX + s.h * (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / vz;
        const float sy = s.centreY + s.h * (r[3] * d[0] + r[4] * d[1] + r[5] * d[2]) / vz;
        return sx >= float(s.x0) && sx < float(s.x1) + 1 && sy >= float(s.y0) && sy < float(s.y1) + 1;
    }
};

// Every cell inside the range with a point of its ground on the screen lies in exactly one
// patch, and is drawn by the picture's passes (a patch not cut at the view's edge, or a piece
// of one); no patch overlaps another, none is wholly outside the view, and they come far
// first, then by more quads, then nearest first.
TEST(GroundPatchesTest, PatchesCoverEveryCellInViewAgainstABruteForceCull)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    std::mt19937 random(1234);
    uint32_t totalSeen = 0, totalPieced = 0, totalLeftOut = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const auto [cx, cz] = rig.lookAtRandom(random, {-3000, 5000, 20, 2500, -0.2f, 1.4f});
        stage.buildPatches();
        ASSERT_FALSE(stage.patches.empty() && stage.nodesCulled == 0);
        EXPECT_GE(stage.nodesVisited, stage.nodesCulled + stage.patches.size());

        for (size_t i = 0; i < stage.patches.size(); ++i) {
            const GroundPatch& p = stage.patches[i];
            EXPECT_TRUE(p.quads >= 1 && p.quads <= 64 && (p.quads & (p.quads - 1)) == 0);
            EXPECT_FALSE(stage.boxOutsideView(p.x0, p.x0 + p.size, -p.high, -p.low, p.z0, p.z0 + p.size));
            // Far before near, more quads first, those hanging a skirt before those hanging
            // none, and nearer first.
            if (i > 0) {
                const GroundPatch& q = stage.patches[i - 1];
                const bool hangs = hangsSkirt(q), hung = hangsSkirt(p);
                EXPECT_TRUE(q.far > p.far ||
                            (q.far == p.far &&
                             (q.quads > p.quads ||
                              (q.quads == p.quads && (hangs > hung || (hangs == hung && q.distance <= p.distance))))));
            }
            for (size_t j = i + 1; j < stage.patches.size(); ++j) {
                const GroundPatch& q = stage.patches[j];
                const bool overlap = p.x0 < q.x0 + q.size && q.x0 < p.x0 + p.size && p.z0 < q.z0 + q.size &&
                                     q.z0 < p.z0 + p.size;
                ASSERT_FALSE(overlap) << i << " and " << j;
            }
        }

        const float range = 12000;
        const auto first = [&](float c) { return int64_t(std::ceil((c - range) / kCell)); };
        const auto last = [&](float c) { return int64_t(std::floor((c + range) / kCell)) - 1; };
        uint32_t seen = 0;
        for (int64_t row = first(cz); row <= last(cz); ++row)
            for (int64_t column = first(cx); column <= last(cx); ++column) {
                const int32_t mx = std::clamp<int32_t>(int32_t(column), 0, kSide - 1);
                const int32_t mz = std::clamp<int32_t>(int32_t(row), 0, kSide - 1);
                const float low = stage.ground->cellLow[size_t(mz) * kSide + size_t(mx)];
                const float high = low + 10;
                bool inView = false;
                float seenX = 0, seenZ = 0; // the first point seen
                for (int sample = 0; sample < 9 && !inView; ++sample) {
                    seenX = (float(column) + 0.05f + 0.45f * float(sample % 3)) * kCell;
                    seenZ = (float(row) + 0.05f + 0.45f * float(sample / 3)) * kCell;
                    inView = rig.pointSeen(seenX, -low, seenZ) || rig.pointSeen(seenX, -high, seenZ);
                }
                if (!inView)
                    continue;
                ++seen;
                const float x = (float(column) + 0.5f) * kCell, z = (float(row) + 0.5f) * kCell;
                const auto holds = [&](const GroundPatch& p) {
                    return x >= p.x0 && x < p.x0 + p.size && z >= p.z0 && z < p.z0 + p.size;
                };
                ASSERT_TRUE(std::any_of(stage.patches.begin(), stage.patches.end(), holds))
                    << "cell " << column << ", " << row;
                // The picture's passes draw the patches not cut and the pieces of those cut: one
                // of them holds the point seen (a piece may be smaller than a cell).
                const auto holdsSeen = [&](const GroundPatch& p) {
                    return seenX >= p.x0 && seenX < p.x0 + p.size && seenZ >= p.z0 && seenZ < p.z0 + p.size;
                };
                const bool drawn = std::any_of(stage.patches.begin(), stage.patches.end(),
                                               [&](const GroundPatch& p) { return !p.pieced && holdsSeen(p); }) ||
                                   std::any_of(stage.pieces.begin(), stage.pieces.end(), holdsSeen);
                ASSERT_TRUE(drawn) << "cell " << column << ", " << row << " in the picture's passes";
            }
        totalSeen += seen;

        // Each piece lies inside one patch cut at the view's edge, with that patch's quads'
        // size; its sides on the patch's hang the patch's skirts as far, those inside none; no
        // two pieces overlap.
        uint32_t cut = 0;
        for (const GroundPatch& p : stage.patches)
            cut += p.pieced ? 1 : 0;
        EXPECT_EQ(cut, stage.piecedPatches);
        for (size_t i = 0; i < stage.pieces.size(); ++i) {
            const GroundPatch& piece = stage.pieces[i];
            const auto within = std::find_if(stage.patches.begin(), stage.patches.end(), [&](const GroundPatch& p) {
                return piece.x0 >= p.x0 && piece.x0 + piece.size <= p.x0 + p.size && piece.z0 >= p.z0 &&
                       piece.z0 + piece.size <= p.z0 + p.size;
            });
            ASSERT_NE(within, stage.patches.end()) << "piece " << i;
            const GroundPatch& p = *within;
            EXPECT_TRUE(p.pieced);
            EXPECT_FALSE(p.far);
            EXPECT_EQ(piece.size / float(piece.quads), p.size / float(p.quads)) << "piece " << i;
            EXPECT_GE(piece.quads, 4u);
            const bool outer[4] = {piece.z0 == p.z0, piece.z0 + piece.size == p.z0 + p.size, piece.x0 == p.x0,
                                   piece.x0 + piece.size == p.x0 + p.size};
            for (size_t side = 0; side < 4; ++side)
                EXPECT_FLOAT_EQ(skirtHang(piece.skirts[side], piece.size),
                                outer[side] ? skirtHang(p.skirts[side], p.size) : 0.0f)
                    << "piece " << i << " side " << side;
            for (size_t j = i + 1; j < stage.pieces.size(); ++j) {
                const GroundPatch& q = stage.pieces[j];
                ASSERT_FALSE(piece.x0 < q.x0 + q.size && q.x0 < piece.x0 + piece.size && piece.z0 < q.z0 + q.size &&
                             q.z0 < piece.z0 + piece.size)
                    << i << " and " << j;
            }
        }
        totalPieced += stage.piecedPatches;
        totalLeftOut += stage.piecesLeftOut;
    }
    EXPECT_GT(totalSeen, 10000u);
    EXPECT_GT(totalPieced, 0u);
    EXPECT_GT(totalLeftOut, totalPieced) << "each patch cut leaves out a piece at least";
}

// A height field over the rig's ground, four nodes a cell, rough enough that grids of two
// spacings part along their sides: the cells' rolling heights plus a ripple and steps of
// noise, all within the cells' ten units.
void giveHeights(TerrainGround& ground, std::mt19937& random)
{
    constexpr uint32_t kPerCell = 4, kNodes = kSide * kPerCell + 1;
    ground.heightsPerCell = kPerCell;
    ground.heightsAcross = ground.heightsDown = kNodes;
    ground.heightBase = 0;
    ground.heightStep = 0.01f;
    std::uniform_real_distribution<float> noise(0, 3);
    ground.heights.resize(size_t(kNodes) * kNodes);
    for (uint32_t j = 0; j < kNodes; ++j)
        for (uint32_t i = 0; i < kNodes; ++i) {
            const uint32_t column = std::min(i / kPerCell, kSide - 1), row = std::min(j / kPerCell, kSide - 1);
            const float low = ground.cellLow[size_t(row) * kSide + column];
            const float ripple = 3 + 3 * std::sin(float(i) * 1.3f + float(j) * 0.6f);
            ground.heights[size_t(j) * kNodes + i] = uint16_t(std::lround((low + ripple + noise(random)) / 0.01f));
        }
}

// The height a patch program gives a vertex at x, z: its nearest node's, as the device rounds.
float programHeight(const TerrainStage& stage, float x, float z)
{
    const TerrainGround& g = *stage.ground;
    const float perCell = float(g.heightsPerCell);
    const auto node = [&](float w, uint32_t count) {
        return std::clamp<int64_t>(int64_t(std::nearbyint(w / kCell * perCell)), 0, int64_t(count) - 1);
    };
    return float(g.heights[size_t(node(z, g.heightsDown)) * g.heightsAcross + size_t(node(x, g.heightsAcross))]) *
               g.heightStep +
           g.heightBase;
}

// The height of a patch's edge on `side` at `t` along it: straight between its vertices.
float edgeHeight(const TerrainStage& stage, const GroundPatch& p, int side, float t)
{
    const float spacing = p.size / float(p.quads);
    const float start = side < 2 ? p.x0 : p.z0;
    const float s = std::clamp((t - start) / spacing, 0.0f, float(p.quads));
    const float k0 = std::min(std::floor(s), float(p.quads - 1)), f = s - k0;
    const float line = side == 0 ? p.z0 : side == 1 ? p.z0 + p.size : side == 2 ? p.x0 : p.x0 + p.size;
    const auto at = [&](float k) {
        const float u = p.x0 + k / float(p.quads) * p.size, v = p.z0 + k / float(p.quads) * p.size;
        return side < 2 ? programHeight(stage, u, line) : programHeight(stage, line, v);
    };
    return (1 - f) * at(k0) + f * at(k0 + 1);
}

// Along every side of the patches in random views over a rough field, at every vertex of the
// finer of the two grids with the patches across found by a brute-force search (a point at
// half the smallest patch's side along it): where the two grids meet at one spacing in one
// ring they stand at the same heights and neither hangs a skirt; elsewhere the higher edge's
// skirt reaches down to the lower edge (no crack), every skirt hangs (its code at least 1),
// and each is the shortest code that does (the one below it leaves some gap open). A side with
// no patch across part of it hangs at least a twentieth of its side. Many sides drop their
// skirts, and most hanging skirts are shorter than a twentieth.
TEST(GroundPatchesTest, EachSkirtHangsJustFarEnoughToCloseTheGapToTheGridAcrossIt)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    std::mt19937 random(99);
    giveHeights(*stage.ground, random);
    const auto spacing = [](const GroundPatch& p) { return p.size / float(p.quads); };
    uint32_t sides = 0, dropped = 0, hanging = 0, shorter = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        rig.lookAtRandom(random, {-1000, 3000, 20, 800, 0.0f, 0.6f});
        stage.buildPatches();
        float smallest = 1e30f;
        for (const GroundPatch& p : stage.patches)
            smallest = std::min(smallest, p.size);
        for (const GroundPatch& p : stage.patches)
            for (int side = 0; side < 4; ++side) {
                const uint8_t code = p.skirts[size_t(side)];
                const float hang = skirtHang(code, p.size);
                const float start = side < 2 ? p.x0 : p.z0;
                const int facing = side ^ 1;
                std::vector<const GroundPatch*> across;
                bool open = false;
                for (float t = smallest / 4; t < p.size; t += smallest / 2) {
                    const float outside = smallest / 1000;
                    const float x = side < 2 ? p.x0 + t : side == 2 ? p.x0 - outside : p.x0 + p.size + outside;
                    const float z = side >= 2 ? p.z0 + t : side == 0 ? p.z0 - outside : p.z0 + p.size + outside;
                    const auto q = std::find_if(stage.patches.begin(), stage.patches.end(), [&](const GroundPatch& o) {
                        return x >= o.x0 && x < o.x0 + o.size && z >= o.z0 && z < o.z0 + o.size;
                    });
                    if (q == stage.patches.end())
                        open = true;
                    else if (std::find(across.begin(), across.end(), &*q) == across.end())
                        across.push_back(&*q);
                }
                bool meets = !open;
                float widest = 0; // the most this edge stands over the ones across
                for (const GroundPatch* q : across) {
                    const bool alike = q->far == p.far && spacing(*q) == spacing(p);
                    meets = meets && alike;
                    const float finer = std::min(spacing(p), spacing(*q));
                    const float theirStart = side < 2 ? q->x0 : q->z0;
                    const float from = std::max(start, theirStart);
                    const float to = std::min(start + p.size, theirStart + q->size);
                    for (float u = from; u <= to; u += finer) {
                        const float mine = edgeHeight(stage, p, side, u), theirs = edgeHeight(stage, *q, facing, u);
                        if (alike) {
                            ASSERT_EQ(mine, theirs) << "grids of one spacing share their vertices";
                            continue;
                        }
                        widest = std::max(widest, mine - theirs);
                        const float theirHang = skirtHang(q->skirts[size_t(facing)], q->size);
                        const float reach = mine >= theirs ? mine - hang : theirs - theirHang;
                        ASSERT_LE(reach, std::min(mine, theirs) + 1e-3f)
                            << "a crack at " << u << " along side " << side << " of the patch at " << p.x0 << ", "
                            << p.z0 << " size " << p.size;
                    }
                }
                ++sides;
                if (meets) {
                    ASSERT_EQ(code, 0) << "side " << side << " of the patch at " << p.x0 << ", " << p.z0;
                    ++dropped;
                    continue;
                }
                ASSERT_GE(code, 1);
                ++hanging;
                if (open)
                    EXPECT_GE(hang, p.size * 0.05f * 0.999f);
                else if (code > 1)
                    EXPECT_LT(skirtHang(uint8_t(code - 1), p.size), widest * 1.01f) << "a shorter skirt would do";
                shorter += hang < p.size * 0.05f * 0.999f;
            }
    }
    EXPECT_GT(dropped, sides / 4) << dropped << " of " << sides << " sides dropped their skirts";
    EXPECT_GT(shorter, hanging / 2) << shorter << " of " << hanging << " hanging skirts under a twentieth";
}

// Whether any of a 3 x 3 x 3 lattice of points through the box (y downward) shows on the
// screen.
bool boxSeen(const PatchRig& rig, const float box[6])
{
    for (int n = 0; n < 27; ++n) {
        const float fx = float(n % 3) / 2, fy = float(n / 3 % 3) / 2, fz = float(n / 9) / 2;
        if (rig.pointSeen(box[0] + fx * (box[3] - box[0]), box[1] + fy * (box[4] - box[1]),
                          box[2] + fz * (box[5] - box[2])))
            return true;
    }
    return false;
}

// Every building cell and standing structure with a point on the screen is listed, with the
// structure's level by its distance; one wholly behind the camera, or not standing, is not.
TEST(GroundPatchesTest, BuildingsInViewAgainstABruteForceCull)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    TerrainSet& set = *stage.set;
    set.kinds.resize(2);
    set.kinds[0].minY = 0, set.kinds[0].maxY = 30;
    set.kinds[1].minY = 10, set.kinds[1].maxY = 120;
    for (uint32_t row = 0; row < kSide; ++row)
        for (uint32_t column = 0; column < kSide; ++column)
            if ((column * 7 + row * 3) % 5 == 0)
                stage.ground->buildingCells.push_back(
                    {(float(column) + 0.5f) * kCell, (float(row) + 0.5f) * kCell, 1 + (column + row) % 2, 0});
    stage.ground->buildingCells.push_back({0, 0, 3, 0}); // a kind the set lacks
    StructureSet& structures = stage.structures;
    structures.meshes.resize(1);
    structures.meshes[0].levels.resize(2);
    constexpr double kChange = 150; // metres
    structures.lodDistances = {{kChange}};
    std::mt19937 random(99);
    std::uniform_real_distribution<float> spot(0, kSide * kCell), reach(20, 300);
    for (int p = 0; p < 60; ++p) {
        StructurePlacement placement;
        placement.standing = p % 7 != 3;
        placement.firstRange = 5;
        const float x = spot(random), z = spot(random), w = reach(random), top = reach(random);
        const float bounds[6] = {x, -top, z, x + w, 0, z + w};
        std::copy(std::begin(bounds), std::end(bounds), placement.bounds);
        structures.placements.push_back(placement);
    }
    stage.structuresStood = true;

    std::uniform_real_distribution<float> across(-500, kSide * kCell + 500), up(20, 900), turn(-3.14159f, 3.14159f),
        tilt(-0.2f, 1.2f);
    uint32_t cellsSeen = 0, structuresSeen = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        // Drawn one by one, last argument first, as GCC worked them out.
        const float tilted = tilt(random);
        const float turned = turn(random);
        const float cz = across(random);
        const float height = up(random);
        const float cx = across(random);
        rig.look(cx, height, cz, turned, tilted);
        stage.collectBuildingsInView();
        const float* r = stage.camera.rotation;
        const auto behind = [&](const float box[6]) {
            for (int n = 0; n < 8; ++n) {
                const float d[3] = {box[n & 1 ? 3 : 0] - stage.camera.position[0],
                                    box[n & 2 ? 4 : 1] - stage.camera.position[1],
                                    box[n & 4 ? 5 : 2] - stage.camera.position[2]};
                if (r[6] * d[0] + r[7] * d[1] + r[8] * d[2] > 1)
                    return false;
            }
            return true;
        };

        for (size_t i = 0; i < stage.ground->buildingCells.size(); ++i) {
            const TerrainGround::BuildingCell& cell = stage.ground->buildingCells[i];
            const bool listed = std::find(stage.buildingCellsInView.begin(), stage.buildingCellsInView.end(),
                                          uint32_t(i)) != stage.buildingCellsInView.end();
            if (cell.kind > set.kinds.size()) {
                EXPECT_FALSE(listed);
                continue;
            }
            const TerrainKind& kind = set.kinds[cell.kind - 1];
            const float box[6] = {cell.x - kCell / 2, -kind.maxY, cell.z - kCell / 2,
                                  cell.x + kCell / 2, -kind.minY, cell.z + kCell / 2};
            if (boxSeen(rig, box)) {
                ++cellsSeen;
                EXPECT_TRUE(listed) << "cell " << i;
            }
            if (behind(box)) {
                EXPECT_FALSE(listed) << "cell " << i;
            }
        }

        for (size_t p = 0; p < structures.placements.size(); ++p) {
            const StructurePlacement& placement = structures.placements[p];
            std::vector<StructureLod> lods;
            for (const StructureLod& lod : stage.structureLods)
                if (lod.placement == p)
                    lods.push_back(lod);
            if (!placement.standing || behind(placement.bounds)) {
                EXPECT_TRUE(lods.empty()) << "structure " << p;
                continue;
            }
            if (!boxSeen(rig, placement.bounds))
                continue;
            ++structuresSeen;
            double squared = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const double c = stage.camera.position[axis];
                const double gap = c -
                                   std::clamp(c, double(placement.bounds[axis]), double(placement.bounds[axis + 3]));
                squared += gap * gap;
            }
            const double metres = std::sqrt(squared) * kUnits;
            ASSERT_FALSE(lods.empty()) << "structure " << p;
            if (metres > 0.92 * kChange && metres < 1.08 * kChange)
                EXPECT_EQ(lods.size(), 2u);
            else
                EXPECT_EQ(lods.front().mesh, metres >= kChange ? 6u : 5u) << metres;
        }
    }
    EXPECT_GT(cellsSeen, 200u);
    EXPECT_GT(structuresSeen, 40u);

    // With buildings off nothing is listed.
    rig.options.terrainBuildings = false;
    stage.collectBuildingsInView();
    EXPECT_TRUE(stage.buildingCellsInView.empty());
    EXPECT_TRUE(stage.structureLods.empty());
}

// A folder's tiny cells would make the range hold hundreds of millions of root squares: the
// walk is held to 1024 of them a side.
TEST(GroundPatchesTest, TinyCellsDoNotMakeTheWalkEndless)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    stage.set->cell = 1;
    stage.set->units = 1;
    rig.options.terrainRange = 400;
    rig.look(0, 300, 0, 0, -1.5f); // looking up at the sky: every root is culled
    stage.buildPatches();
    EXPECT_TRUE(stage.patches.empty());
    EXPECT_LE(stage.nodesVisited, 1025u * 1025u);
    EXPECT_GT(stage.nodesVisited, 1000u * 1000u);
}

TEST(GroundPatchesTest, RepeatRangesFollowTheMapsEdgeRule)
{
    struct Case {
        const char* name;
        int64_t first, last, count, repeat;
        std::vector<std::pair<int64_t, int64_t>> parts;
    };
    const Case cases[] = {
        {"inside", 2, 5, 10, 0, {{2, 5}}},
        {"left, held edge", -3, 1, 10, 0, {{0, 1}, {0, 0}}},
        {"right, held edge", 8, 12, 10, 0, {{8, 9}, {9, 9}}},
        {"left, repeated", -3, -2, 10, 4, {{1, 2}}},
        {"left, wrapping past the block's end", -2, 1, 10, 4, {{0, 1}, {2, 3}}},
        {"left, a block or more", -9, -1, 10, 4, {{0, 3}}},
        {"right, repeated", 10, 11, 10, 4, {{8, 9}}},
        {"right, split", 11, 12, 10, 4, {{9, 9}, {6, 6}}},
        {"both sides", -1, 10, 10, 2, {{0, 9}, {1, 1}, {8, 8}}},
        {"empty", 5, 4, 10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::pair<int64_t, int64_t>, 5> out{};
        const uint32_t n = repeatRanges(c.first, c.last, c.count, c.repeat, out);
        const std::vector<std::pair<int64_t, int64_t>> parts(out.begin(), out.begin() + n);
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(GroundPatchesTest, StructureLevelsCrossFadeNearEachChange)
{
    StructureSet set;
    set.meshes.resize(2);
    set.meshes[0].levels.resize(3);
    set.meshes[1].levels.resize(1);
    set.lodDistances = {{50, 102}, {40}};
    set.placements.resize(3);
    set.placements[0].firstRange = 10;
    set.placements[1].model = 1;
    set.placements[1].firstRange = 20;
    set.placements[2].model = 7; // no such model
    struct Case {
        const char* name;
        uint32_t placement;
        double metres;
        std::vector<StructureLod> lods;
    };
    const Case cases[] = {
        {"near", 0, 10, {{0, 10, 0, false}}},
        {"past the first change", 0, 70, {{0, 11, 0, false}}},
        {"inside the second change's fade",
         0,
         100,
         {{0, 11, float((100 - 93.84) / 16.32), false}, {0, 12, float((100 - 93.84) / 16.32), true}}},
        {"far", 0, 500, {{0, 12, 0, false}}},
        {"one mesh: no fade", 1, 40, {{1, 20, 0, false}}},
        {"no model", 2, 40, {}},
        {"no placement", 9, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StructureLod> lods;
        set.chooseLod(c.placement, c.metres, lods);
        ASSERT_EQ(lods.size(), c.lods.size());
        for (size_t i = 0; i < lods.size(); ++i) {
            EXPECT_EQ(lods[i].mesh, c.lods[i].mesh);
            EXPECT_NEAR(lods[i].fade, c.lods[i].fade, 1e-5);
            EXPECT_EQ(lods[i].second, c.lods[i].second);
        }
    }
}

TEST(GroundPatchesTest, BuildingsAreLookedForInTheCellsAroundASquare)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    TerrainSet& set = *stage.set;
    // One building cell at (10, 10).
    stage.buildingCellSum.build(kSide, kSide, [](size_t cell) { return cell == 10 * kSide + 10; });
    struct Case {
        const char* name;
        float x, z, size;
        int32_t repeat;
        bool may;
    };
    const Case cases[] = {
        {"on it", 10 * kCell, 10 * kCell, kCell, 0, true},
        {"beside it: the cell around counts", 11 * kCell, 10 * kCell, kCell, 0, true},
        {"two cells off", 12 * kCell, 10 * kCell, kCell, 0, false},
        {"far off the map, held edge", -40 * kCell, 0, kCell, 0, false},
        {"a repeat that is no power of two", 20 * kCell, 20 * kCell, kCell, 3, true},
        {"off the map, the edge repeating onto nothing", -4 * kCell, 0, kCell, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set.edge_repeat = c.repeat;
        EXPECT_EQ(stage.mayHoldBuildings(c.x, c.z, c.size), c.may);
    }
    set.edge_repeat = 0;
    stage.buildingRectangles = {1, 0, 0, 0, 0, 0, 0, 0, 20 * kCell, 20 * kCell, 21 * kCell, 21 * kCell, 0, 0, 0, 0};
    EXPECT_TRUE(stage.mayHoldBuildings(19 * kCell, 19 * kCell, kCell - 1));
    EXPECT_FALSE(stage.mayHoldBuildings(25 * kCell, 25 * kCell, kCell));
    stage.buildingRectangles.resize(12); // shorter than its count says
    EXPECT_TRUE(stage.mayHoldBuildings(25 * kCell, 25 * kCell, kCell));
    stage.buildingRectangles.clear();
    stage.buildingCellSum.clear();
    EXPECT_TRUE(stage.mayHoldBuildings(25 * kCell, 25 * kCell, kCell));
}

// Triangles of the patches' grids, skirts apart.
uint64_t gridTriangles(const std::vector<GroundPatch>& patches)
{
    uint64_t triangles = 0;
    for (const GroundPatch& p : patches)
        triangles += 2ull * p.quads * p.quads;
    return triangles;
}

// Seen from just over the ground toward its horizon, most squares lie edge-on: the frame's
// patches take a quad for about sixteen pixels of the rectangles they cover in the picture they
// are drawn into (320 x 240 at 1x), a triangle for four pixels or more, where their distance
// alone would give them ten times more triangles than the picture has pixels, and more as the
// picture grows, up to what their distance gives.
TEST(GroundPatchesTest, TheFramesPatchesFollowThePicturesSize)
{
    PatchRig rig;
    TerrainStage& stage = *rig.stage;
    stage.drawsBuiltGround = stage.backendReady = stage.asked = stage.depthAvailable = true;
    stage.cameraTaken = true;
    rig.options.terrainRange = 20; // km: 80000 units
    rig.look(900, 50, 900, 0.6f, 0.08f);
    const auto triangles = [&](float scale) {
        GroundFrameSky sky;
        sky.internalScale = scale;
        stage.prepareFrame(sky);
        EXPECT_FALSE(stage.patches.empty());
        return gridTriangles(stage.patches);
    };
    const uint64_t pixels = 320 * 240;
    const uint64_t one = triangles(1), two = triangles(2), four = triangles(4), byDistance = triangles(64);
    EXPECT_LE(one, pixels / 4);
    EXPECT_LT(one, two);
    EXPECT_LT(two, four);
    EXPECT_LT(four, byDistance);
    EXPECT_GT(byDistance, 8 * pixels);
    // The picture's size is the frame's: a smaller one again gives what the first gave.
    EXPECT_EQ(triangles(1), one);
}

} // namespace
} // namespace qv
