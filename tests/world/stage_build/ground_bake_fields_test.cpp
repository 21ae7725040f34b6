#include "world/bake/ground_bake_fields.h"

#include "city_ground_fixture.h"
#include "world/bake/bake_budget.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"
#include "world/city/plan/plot_trees.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <type_traits>
#include <vector>

namespace qv {
namespace {

// The payload's bytes for a build, through a temporary file.
std::vector<uint8_t> payloadOf(const GroundBuild& build)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    BakeWriter out;
    out.start(file.get());
    EXPECT_TRUE(writeGroundBakeFields(out, build, nullptr));
    out.flush();
    std::vector<uint8_t> bytes(size_t(std::ftell(file.get())));
    std::rewind(file.get());
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    return bytes;
}

// Reads a payload back into a fresh build.
bool readPayload(const std::vector<uint8_t>& bytes, GroundBuild& build, const std::atomic<bool>* cancel = nullptr)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    BakeReader in;
    in.start(file.get(), bytes.size());
    in.setBudget(2 * bytes.size() + kBakeBudgetExtra);
    const bool read = readGroundBakeFields(in, build, cancel);
    return read && in.bytesLeft() == 0;
}

TEST(GroundBakeFields, ABuiltGroundWithItsCityReadsBackWhole)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    const GroundBuild built = test::buildWithCity(folder.root, 2);
    ASSERT_TRUE(built.city && built.structures.built);
    ASSERT_FALSE(built.ground->placementCellRanges.empty()) << "the plots' own tree ranges";
    const std::vector<uint8_t> bytes = payloadOf(built);

    GroundBuild read;
    ASSERT_TRUE(readPayload(bytes, read));
    ASSERT_TRUE(read.ground && read.city);
    EXPECT_EQ(payloadOf(read), bytes) << "written again, the same bytes";
    // The plots' own tree ranges are not in the bake; numbered again from the city read, they
    // are the built ones.
    EXPECT_TRUE(read.ground->placementCellRanges.empty());
    ASSERT_TRUE(built.set);
    renumberPlotTreeRanges(*built.set, *read.ground, *read.city);
    EXPECT_EQ(read.ground->placementCellRanges, built.ground->placementCellRanges);
    EXPECT_EQ(read.ground->heights, built.ground->heights);
    EXPECT_FALSE(read.city->built) << "not in the bake: the load task sets it from its key";
    read.city->built = built.city->built;
    EXPECT_TRUE(*read.city == *built.city);
    EXPECT_EQ(read.design.roadNet, built.design.roadNet);
    EXPECT_EQ(read.design.designLines, built.design.designLines);
    EXPECT_EQ(read.structures.mesh.vertices, built.structures.mesh.vertices);
    EXPECT_EQ(read.structures.chunks, built.structures.chunks);
    EXPECT_EQ(read.structures.motorway, built.structures.motorway);
    EXPECT_EQ(read.meadow.urban, built.meadow.urban);

    // Cut short anywhere, the payload is refused; a cancel stops the read.
    for (size_t keep : {size_t(0), bytes.size() / 3, bytes.size() - 1}) {
        GroundBuild cut;
        EXPECT_FALSE(readPayload(std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep), cut)) << keep;
    }
    std::atomic<bool> cancel{true};
    GroundBuild stopped;
    EXPECT_FALSE(readPayload(bytes, stopped, &cancel));
}

TEST(GroundBakeFields, ABuildWithoutACity)
{
    GroundBuild build;
    build.ground = std::make_unique<TerrainGround>();
    build.ground->heights = {1, 2, 3};
    build.ground->buildSeconds = 1.5;
    build.border.state = BorderState::noCoverMap;
    build.water.state = WaterState::noWater;
    build.cityNote = "no city";
    const std::vector<uint8_t> bytes = payloadOf(build);
    GroundBuild read;
    read.city = std::make_unique<CitySet>();
    ASSERT_TRUE(readPayload(bytes, read));
    EXPECT_FALSE(read.city) << "no city record, none kept";
    EXPECT_EQ(read.ground->buildSeconds, 1.5);
    EXPECT_EQ(read.border.state, BorderState::noCoverMap) << "the status bytes are not bools";
    EXPECT_EQ(read.water.state, WaterState::noWater);
    EXPECT_EQ(read.cityNote, "no city");
    EXPECT_EQ(payloadOf(read), bytes);
}

// The payload against its layout: every field of a build holds a sentinel of its
// own, and a walk of the written bytes that knows only the layout's tables (each field's
// width, each list's element size, each record's size with its lists empty) finds every
// sentinel at its place and nothing after the city build's message.

// One pass over the layout. Filling, it gives each field the next sentinel; walking, it finds
// in the bytes the encoding of the same sentinel, counts read from the bytes. The sentinel of
// field n is n itself in the field's width (a bool n's lowest bit, a byte written unchanged
// 2 + n mod 200, a double n + 0.5), a list's bytes a run counting from n.
class LayoutPass {
public:
    LayoutPass() = default;
    explicit LayoutPass(const std::vector<uint8_t>& bytes) : walking_(true), at_(bytes.data()), end_(at_ + bytes.size())
    {}

    template <size_t Width, typename T>
    void number(const char* name, T& field)
    {
        static_assert(sizeof(T) == Width && std::is_trivially_copyable_v<T>);
        T value{};
        if constexpr (std::is_floating_point_v<T>)
            value = T(next()) + (Width == 8 ? T(0.5) : T(0));
        else
            value = T(next());
        fillOrFind(name, field, value);
    }
    void u32(const char* name, auto& field) { number<4>(name, field); }
    void f64(const char* name, double& field) { number<8>(name, field); }
    template <typename T>
    void flag(const char* name, T& field)
    {
        const uint8_t bit = uint8_t(next() & 1);
        if (!walking_)
            field = T(bit);
        expect(name, &bit, 1);
    }
    // An unsigned byte written unchanged: a status, a kind, a flag kept as a number.
    template <typename T>
    void byte(const char* name, T& field)
    {
        static_assert(sizeof(T) == 1);
        const auto value = uint8_t(2 + next() % 200);
        if (!walking_)
            field = T(value);
        expect(name, &value, 1);
    }
    template <typename T, size_t N>
    void u32s(const char* name, std::array<T, N>& fields)
    {
        for (T& field : fields)
            u32(name, field);
    }
    // A block of bytes as it lies in memory.
    template <typename T>
    void block(const char* name, size_t width, T& field)
    {
        ASSERT_EQ(sizeof(T), width) << name;
        std::vector<uint8_t> bytes = run(next(), width);
        if (!walking_)
            std::memcpy(static_cast<void*>(&field), bytes.data(), width);
        expect(name, bytes.data(), width);
    }
    // A record that follows only when this bool is true: the build holds it.
    void present(const char* name)
    {
        const uint8_t yes = 1;
        expect(name, &yes, 1);
    }
    // Bytes the layout holds that no record keeps: zeros.
    void zeros(const char* name, size_t width)
    {
        const std::vector<uint8_t> bytes(width, 0);
        expect(name, bytes.data(), width);
    }
    // A counted list whose elements the layout gives as `width` bytes each; the record may
    // hold them in elements of another size (four floats a placement, twelve a vertex).
    template <size_t Width, typename T>
    void list(const char* name, std::vector<T>& items)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t whole = std::lcm(Width, sizeof(T));
        const size_t bytes = whole * (1 + next() % 2);
        const std::vector<uint8_t> content = run(next(), bytes);
        if (!walking_) {
            items.resize(bytes / sizeof(T));
            std::memcpy(static_cast<void*>(items.data()), content.data(), bytes);
        }
        count(name, uint32_t(bytes / Width));
        expect(name, content.data(), bytes, true);
    }
    template <size_t Width, typename T>
    void lists(const char* name, std::vector<std::vector<T>>& items)
    {
        items.resize(2);
        count(name, 2);
        for (std::vector<T>& inner : items)
            list<Width>(name, inner);
    }
    void text(const char* name, std::string& field)
    {
        const std::string value = "sentinel " + std::to_string(next());
        if (!walking_)
            field = value;
        count(name, uint32_t(value.size()));
        expect(name, value.data(), value.size(), true);
    }
    // A counted list of records, each of `smallest` bytes with its own lists empty.
    template <typename T, typename Fields>
    void records(const char* name, uint64_t smallest, std::vector<T>& items, Fields fields)
    {
        items.resize(2);
        count(name, 2);
        for (T& item : items) {
            // The elements are the list's contents, to the record that holds the list.
            const uint64_t start = offset_, listed = listBytes_;
            record(name, smallest, [&] { fields(item); });
            listBytes_ = listed + (offset_ - start);
        }
    }
    // A record of `size` bytes with its lists empty.
    template <typename Fields>
    void record(const char* name, uint64_t size, Fields fields)
    {
        const uint64_t start = offset_, listed = listBytes_;
        fields();
        if (failure_.empty() && offset_ - start - (listBytes_ - listed) != size)
            failure_ = std::string(name) + " takes " + std::to_string(offset_ - start - (listBytes_ - listed)) +
                       " bytes with its lists empty, not " + std::to_string(size);
    }

    bool walking() const { return walking_; }
    const std::string& failure() const { return failure_; }
    bool atEnd() const { return at_ == end_; }

private:
    uint32_t next() { return ++sentinel_; }
    static std::vector<uint8_t> run(uint32_t from, size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = uint8_t(from * 7 + i);
        return bytes;
    }
    template <typename T>
    void fillOrFind(const char* name, T& field, const T& value)
    {
        if (!walking_)
            field = value;
        expect(name, &value, sizeof value);
    }
    void count(const char* name, uint32_t value) { expect(name, &value, 4); }
    // Walking, the next bytes must be these; the first that are not end the walk.
    void expect(const char* name, const void* bytes, size_t size, bool listed = false)
    {
        offset_ += size;
        if (listed)
            listBytes_ += size;
        if (!walking_ || !failure_.empty())
            return;
        if (size_t(end_ - at_) < size || std::memcmp(at_, bytes, size) != 0) {
            failure_ = std::string(name) + " is not at offset " + std::to_string(offset_ - size);
            return;
        }
        at_ += size;
    }

    bool walking_ = false;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint32_t sentinel_ = 0;
    uint64_t offset_ = 0;
    uint64_t listBytes_ = 0;
    std::string failure_;
};

void builtGround(LayoutPass& p, TerrainGround& g)
{
    p.u32("nodes per cell", g.heightsPerCell), p.u32("width", g.heightsAcross), p.u32("height", g.heightsDown);
    p.list<2>("heights", g.heights), p.u32("height offset", g.heightBase), p.u32("height scale", g.heightStep);
    p.u32("cover per cell", g.texelsPerCell), p.u32("cover width", g.texelsAcross);
    p.u32("cover height", g.texelsDown), p.list<4>("colour", g.colour), p.list<1>("cover", g.cover);
    p.list<48>("building vertices", g.buildingVertices), p.list<8>("building ranges", g.buildingRanges);
    p.list<4>("item 11", g.buildingKinds), p.u32("item 12", g.mostBuildingVertices);
    p.list<16>("building cells", g.buildingCells), p.list<4>("forest placements", g.placements);
    p.list<8>("item 15", g.placementRanges), p.list<4>("item 16a", g.placementKinds);
    p.list<4>("item 16b", g.placementExtras);
    for (auto* field : {&g.placementCount, &g.kindsWithPlacements})
        p.u32("kinds' tally", *field);
    p.u32("kinds' tally", g.mostPlacements);
    for (auto* field : {&g.forestCellsNoPlacement, &g.forestCells})
        p.u32("kinds' tally", *field);
    p.u32("claimed density", g.claimedDensity), p.u32("kinds' tally", g.kindsWithoutPlacements);
    p.u32("kinds' tally", g.cellsWithoutPlacement), p.u32s("ground quads", g.unplacedTriangles);
    p.u32s("item 19", g.coverQuads);
    for (auto& row : g.coverColour)
        p.u32s("item 20", row);
    p.u32s("item 21", g.coverRow);
    p.list<1>("canopy tiles", g.canopyShape), p.list<1>("canopy albedo", g.canopyColour);
    p.u32("canopy kinds", g.canopyKinds), p.u32("kinds holding trees", g.canopyKindsWithTrees);
    p.u32("texel coverage", g.canopyCoverage), p.u32("canopy height", g.canopyHeight);
    p.f64("canopy bake time", g.canopySeconds);
    p.u32("forest map step", g.forestTexelsPerCell), p.u32("forest map width", g.forestAcross);
    p.u32("forest map height", g.forestDown), p.list<1>("forest map", g.forestMap);
    for (auto* field : {&g.forestTexels, &g.vegetationTexels, &g.clearingTexels, &g.rockTexels})
        p.u32("map nodes", *field);
    p.list<4>("item 30a", g.kindTriangles), p.list<4>("item 30b", g.kindSummary), p.list<2>("kind map", g.cellKinds);
    p.list<4>("item 32a", g.cellLow), p.list<4>("item 32b", g.cellHigh);
    for (auto* field : {&g.altitudeMin, &g.altitudeMax, &g.seaLevel})
        p.u32("altitudes", *field);
    for (auto* field : {&g.uncoveredNodes, &g.uncoveredTexels, &g.crackNodes, &g.crackTexels, &g.structureNodes})
        p.u32("coverage tally", *field);
    p.f64("build time", g.buildSeconds), p.text("item 36", g.buildText), p.flag("built", g.built);
    p.list<1>("bare map", g.bareMap), p.u32("bare nodes", g.bareNodes), p.u32("tree-line nodes", g.treeLineNodes);
    p.f64("bare land time", g.bareSeconds), p.list<4>("item 41", g.reliefBrickIndex);
    p.list<2>("item 42", g.reliefBricks);
    for (auto* field : {&g.reliefCells, &g.reliefNodesMoved, &g.reliefCellsRefused})
        p.u32("relief's tally", *field);
    p.u32("relief's largest move", g.reliefMostMoved), p.u32("relief's scale", g.reliefStep);
    p.text("relief's note", g.reliefNote), p.list<1>("item 45a", g.reliefLand), p.list<1>("item 45b", g.reliefForest);
    p.u32("bare texels made forest", g.reliefBareToForest), p.u32("forest made bare", g.reliefForestToBare);
    p.list<1>("item 47", g.reliefHill), p.list<2>("relief detail", g.detailAtlas);
    for (auto* field : {&g.detailAcross, &g.detailDown, &g.detailCells})
        p.u32("detail", *field);
    p.u32("detail value", g.detailAmplitude), p.u32("detail's largest move", g.detailMost);
}

void forestBorder(LayoutPass& p, ForestBorder& b)
{
    p.u32("grid size", b.nodesPerCell), p.u32("nodes across", b.nodesAcross), p.u32("nodes down", b.nodesDown);
    p.u32("node spacing", b.nodeMetres), p.u32("three values", b.cell), p.u32("three values", b.originX);
    p.u32("three values", b.originZ), p.list<1>("forest share", b.cover), p.list<1>("open mask", b.meadow);
    p.list<1>("buffer closure", b.townMeadow), p.list<2>("node layer", b.townDistance);
    p.u32("mask width", b.meadowAcross), p.u32("mask height", b.meadowDown), p.u32("held open", b.meadowTexels);
    p.list<1>("byte layer", b.classMap);
    for (auto* field : {&b.nodes, &b.seaNodes, &b.riverNodes, &b.townNodes, &b.roadNodes, &b.clearedNodes,
                        &b.bufferNodes, &b.fullForestNodes})
        p.u32("border's nodes", *field);
    p.u32("land cleared", b.landCleared), p.u32("build time", b.buildSeconds), p.flag("built", b.built);
    p.byte("status", b.state), p.u32("town radius", b.townRadius), p.u32("smoothing", b.smoothing);
    TerrainBorderParams& a = b.params;
    p.record("the border's parameters", 59, [&] {
        p.flag("border", a.enabled);
        for (float* field : {&a.coast, &a.river, &a.town, &a.road, &a.mapEdge, &a.band, &a.townClose, &a.townRadius,
                             &a.townShare, &a.smooth, &a.wander, &a.wanderScale})
            p.u32("border parameter", *field);
        p.u32("seed", a.seed), p.flag("overlay", a.overlay), p.u32("a count", a.nodesPerCell);
        p.flag("a flag", a.classMap);
    });
    p.flag("town radius from the cell", b.townRadiusDerived), p.flag("cell from the cell", b.smoothDerived);
    p.u32("metres per unit", b.units), p.flag("units guessed", b.unitsGuessed), p.flag("overlay read", b.overlayRead);
    p.flag("roads", b.overlayRoads), p.flag("towns", b.overlayTowns), p.flag("water", b.overlayWater);
    p.flag("traced", b.overlayTraced), p.u32("overlay features", b.features);
    p.u32("overlay lines not read", b.badLines), p.text("overlay note", b.overlayNote);
    p.flag("sites made", b.overlaySites), p.u32("sites", b.siteCount), p.u32("nodes held open", b.siteNodes);
}

void borderSites(LayoutPass& p, LandUseLayers& l)
{
    p.list<2>("sites' zones", l.zoneIndex), p.list<1>("zone bricks", l.zoneBricks);
    for (auto* field : {&l.siteCount, &l.zoneBrickCount, &l.zoneAcross, &l.zoneDown})
        p.u32("zone grid", *field);
    p.list<4>("tracks", l.cellMarks), p.u32("track grid", l.cellsAcross), p.u32("track grid", l.cellsDown);
    p.list<1>("track bricks", l.trackBricks);
    for (auto* field : {&l.tracks, &l.trackBrickCount, &l.meadowGroundSites, &l.artHiddenCells})
        p.u32("tracks' counts", *field);
    p.list<1>("plan bricks", l.planBricks), p.u32("plans", l.plans), p.u32("plan bricks", l.planBrickCount);
    p.list<4>("a list", l.planTones), p.list<4>("runways and taxiways", l.ways), p.list<4>("a list", l.wayLists);
    p.u32("cells with more than 16", l.waysNotListed);
}

void standDensity(LayoutPass& p, StandDensity& d)
{
    p.u32("variation", d.params.variation), p.u32("scale", d.params.scale), p.u32("edge", d.params.edge);
    p.u32("seed", d.params.seed), p.f64("cover after the border", d.coverBefore);
    p.f64("cover retained", d.coverAfter), p.f64("bake time", d.seconds), p.flag("built", d.built);
}

void groundWater(LayoutPass& p, GroundWater& w)
{
    p.u32("a value", w.nodesPerCell), p.u32("nodes across", w.nodesAcross), p.u32("nodes down", w.nodesDown);
    p.u32("node spacing", w.nodeMetres);
    p.u32("four values", w.cell), p.u32("four values", w.originX), p.u32("four values", w.originZ);
    p.u32("four values", w.units), p.flag("metres guessed", w.unitsGuessed), p.list<1>("water fields", w.fields);
    p.u32("reference depth", w.fullDepth), p.u32("two values", w.shoreScale), p.u32("two values", w.surfaceLevel);
    p.u32("surface level", w.surface), p.u32("bodies off the level", w.bodiesOffLevel);
    p.u32("their nodes", w.nodesOffLevel);
    p.records("water bodies", 25, w.bodies, [&](WaterBody& body) {
        p.u32("body", body.label), p.flag("body", body.touchesEdge), p.u32("body", body.nodes);
        for (auto* field : {&body.level, &body.spread, &body.widest, &body.area})
            p.u32("body", *field);
    });
    for (auto* field : {&w.nodes, &w.waterNodes, &w.seaNodes, &w.inlandNodes, &w.seaBodies, &w.inlandBodies,
                        &w.rockShoreNodes, &w.sandShoreNodes})
        p.u32("water's nodes", *field);
    for (auto* field : {&w.waterShare, &w.depthMean, &w.exposureMean, &w.shallowShare})
        p.u32("water's shares", *field);
    p.u32("bottom nodes", w.statedBottomNodes), p.u32("deepest bottom", w.deepestStatedBottom);
    p.u32("build time", w.buildSeconds), p.flag("built", w.built), p.byte("status", w.state);
    WaterShoreParams& a = w.params;
    p.record("the water's parameters", 62, [&] {
        p.flag("enabled", a.enabled), p.u32("nodes per cell", a.nodesPerCell);
        for (float* field : {&a.deep, &a.shelfRock, &a.shelfSand, &a.cliffSlope, &a.builtShare})
            p.u32("water parameter", *field);
        p.flag("built kinds", a.builtKinds);
        for (float* field :
             {&a.slopeSpan, &a.sandReach, &a.shoal, &a.shoalScale, &a.shelter, &a.fullFetch, &a.levelTolerance})
            p.u32("water parameter", *field);
        p.u32("seed", a.seed), p.u32("a distance", a.shoreScale);
    });
}

void section(LayoutPass& p, const char* name, RoadSection& s)
{
    p.block(name, 160, s);
}

void citySet(LayoutPass& p, CitySet& c)
{
    p.u32("version", c.version), p.u32("units", c.units), p.u32("cell", c.cell), p.u32("parapet_m", c.parapet_m);
    p.text("city note", c.notes), p.u32("ground_res", c.ground_res);
    p.records("styles", 29, c.styles, [&](CityStyle& s) {
        p.u32("style number", s.number), p.text("style name", s.name), p.byte("style kind", s.arch);
        for (float* field : {&s.storeyHeight, &s.lo0, &s.hi0, &s.lo1, &s.hi1})
            p.u32("style value", *field);
    });
    p.records("kinds", 73, c.kinds, [&](CityKind& k) {
        p.u32("kind", k.kindNumber), p.u32("kind", k.cells), p.u32("kind", k.base);
        for (auto* field : {&k.firstBuilding, &k.buildingCount, &k.firstTree, &k.treeCount, &k.rasterSlice})
            p.u32("kind", *field);
        p.u32("kind", k.top), p.u32("kind", k.reach);
        p.flag("landmark", k.landmark), p.flag("pier", k.pier), p.flag("bridge", k.bridge);
        for (auto* field : {&k.firstRoad, &k.roadCount, &k.firstVehicle, &k.vehicleCount, &k.firstMesh, &k.meshCount})
            p.u32("kind", *field);
        p.flag("kind flag", k.noRaster), p.flag("kind flag", k.planMade), p.u32("kind", k.vehiclesOnDecks);
    });
    p.list<48>("buildings", c.buildings), p.list<12>("trees", c.trees);
    p.records("streets", 47, c.roads, [&](CityRoad& r) {
        for (float* field : {&r.width, &r.x0, &r.z0, &r.y0, &r.x1, &r.z1, &r.y1})
            p.u32("street", *field);
        p.flag("street flag", r.deck), p.u32("street", r.lanes), p.u32("street", r.laneWidth);
        p.flag("street flag", r.singleLane), p.flag("street flag", r.motorway);
        p.u32("street", r.medianOffset), p.u32("street", r.side);
    });
    p.list<12>("item 9", c.meshes), p.u32("item 10", c.fileKindCount), p.list<12>("item 11", c.suburbHouses);
    p.list<4>("item 12", c.meshPoints), p.list<48>("item 13", c.vehicles), p.list<4>("item 14a", c.kindMap);
    p.list<4>("item 14b", c.cellKind), p.u32("item 15", c.rasterCount), p.list<1>("item 16", c.zones);
    p.u32("item 17", c.zoneWidth), p.u32("item 17", c.zoneHeight), p.list<1>("item 18", c.rasters);
    p.text("item 19", c.folder), p.flag("item 20", c.loaded), p.u32("item 20", c.trafficDensity);
    p.list<4>("item 21a", c.downtown), p.list<4>("item 21b", c.quiet), p.lists<4>("item 22a", c.suspensions);
    p.lists<4>("item 22b", c.undergrounds), p.list<4>("item 23", c.motorwayWidths);
    p.list<1>("item 24a", c.kindMaterial), p.list<1>("item 24b", c.replaced);
    section(p, "motorway's section", c.motorway), section(p, "expressway's section", c.expressway);
    p.flag("item 26", c.sectionGiven[0]), p.flag("item 26", c.sectionGiven[1]), p.text("plan note", c.planNotes);
}

void meadow(LayoutPass& p, GroundMeadow& m)
{
    p.u32("origin x", m.originX), p.u32("origin z", m.originZ), p.u32("texels per unit", m.zoneTexelsPerUnit);
    p.u32("width", m.zoneAcross), p.u32("height", m.zoneDown), p.u32("colour texels per unit", m.colourTexelsPerUnit);
    p.u32("colour width", m.colourAcross), p.u32("colour height", m.colourDown), p.list<1>("colour", m.colour);
    p.lists<1>("colour's mips", m.mips), p.f64("bake time", m.seconds), p.list<1>("weights", m.urban);
    p.record("the meadows' six values", 24, [&] {
        p.u32("six values", m.cityTexels), p.u32("six values", m.thinTexels), p.u32("six values", m.faintTexels);
        p.u32("six values", m.closedPocketsKm2), p.zeros("six values", 8);
    });
}

void designLine(LayoutPass& p, DesignLine& line)
{
    p.list<4>("line points", line.points), p.list<1>("point flags", line.pointFlags);
    p.records("water crossings", 66, line.crossings, [&](WaterCrossing& w) {
        for (float* field :
             {&w.start, &w.end, &w.deckDepth, &w.titleSpan, &w.pylonWidth, &w.pylonOffset, &w.pylonHeight})
            p.u32("crossing", *field);
        p.flag("crossing flag", w.deckFromTitle);
        for (auto* colour : {&w.deckColour, &w.sideColour, &w.pylonColour})
            p.u32s("crossing colour", *colour);
        p.flag("crossing flag", w.hasPylons);
    });
    p.u32("length", line.length), p.byte("expressway", line.expressway), p.u32("half width", line.halfWidth);
    p.flag("starts on a foot", line.startOnFoot), p.flag("ends on a foot", line.endOnFoot);
    section(p, "line's section", line.section);
}

void designResult(LayoutPass& p, CityDesignResult& d)
{
    p.flag("designed", d.designed), p.list<4>("road segments", d.roadNet.pieces), p.u32("grid", d.roadNet.minX);
    p.u32("grid", d.roadNet.minZ), p.u32("grid", d.roadNet.cell), p.u32("grid", d.roadNet.cols);
    p.u32("grid", d.roadNet.rows), p.list<4>("per-cell lists", d.roadNet.cellRanges);
    p.list<4>("index list", d.roadNet.cellPieces), p.block("statistics", 632, d.stats);
    p.u32("cells", d.cityCellCount), p.u32("ground slices", d.sliceCount), p.f64("apply time", d.applySeconds);
    p.flag("baked", d.baked), p.text("bake status", d.bakeStatus), p.f64("read time", d.readSeconds);
    p.text("key", d.key);
    p.records("design lines", 183, d.designLines, [&](DesignLine& line) { designLine(p, line); });
    p.records("interchange ramps", 48, d.trumpetRamps, [&](InterchangeRamp& r) {
        p.list<4>("ramp points", r.points), p.u32("ramp", r.crossedLine), p.u32s("ramp", r.crossedSides);
        p.u32("ramp", r.crossedFrom), p.u32("ramp", r.crossedTo), p.u32("ramp", r.width), p.u32("ramp", r.linkLine);
        p.u32s("ramp", r.linkSides), p.u32("ramp", r.linkFrom), p.u32("ramp", r.linkTo);
    });
    p.records("item 16", 39, d.streetBridges, [&](StreetBridge& b) {
        p.list<4>("bridge points", b.points), p.u32("bridge", b.width), p.u32("bridge", b.shaderClass);
        p.u32("bridge", b.line);
        for (float* field : {&b.along, &b.x, &b.z, &b.dirX, &b.dirZ})
            p.u32("bridge", *field);
        p.flag("bridge flag", b.atInterchange), p.flag("bridge flag", b.sideStreet), p.flag("bridge flag", b.overCut);
    });
    p.u32("item 17", d.interchangeCount), p.u32("item 17", d.motorwayHalfWidth);
    p.records("stadiums", 32, d.stadiums, [&](StadiumSite& s) {
        for (float* field : {&s.x, &s.z, &s.facingCos, &s.facingSin, &s.height, &s.seed})
            p.u32("stadium", *field);
        p.list<4>("car-park rows", s.parkingRows), p.u32("bays", s.bays);
    });
}

void structures(LayoutPass& p, CityStructResult& s)
{
    p.flag("built", s.built), p.list<4>("a list", s.mesh.vertices);
    p.record("a block of 16 bytes", 16,
             [&] { p.u32("block", s.designedLines), p.u32("block", s.designedKm), p.zeros("block", 8); });
    p.block("the motorway's tally", 64, s.motorway);
    p.record("the suspension bridges' tally", 24, [&] {
        for (auto* field : {&s.suspensionBridges, &s.towersBuilt, &s.hangers, &s.saddles, &s.hangersLeftOut})
            p.u32("suspension", *field);
        p.u32("main span", s.mainSpan);
    });
    p.block("the stadiums' tally", 24, s.stadiums), p.list<4>("a list", s.trench);
    p.list<32>("structure records", s.chunks);
    for (auto* field : {&s.facesDropped, &s.nodesLevelled, &s.boxesDropped, &s.designedSlipRoads, &s.interchanges,
                        &s.designedStreetBridges, &s.deckFacesDropped, &s.vehiclesTakenUp, &s.waterTexels,
                        &s.texelsUnder, &s.nodesKeptUnder})
        p.u32("the ground's tally", *field);
    p.f64("build time", s.seconds);
}

// The payload's items 1 to 11.
void payload(LayoutPass& p, GroundBuild& b)
{
    if (!p.walking()) {
        b.ground = std::make_unique<TerrainGround>();
        b.city = std::make_unique<CitySet>();
    }
    TerrainGround ground;
    CitySet city;
    builtGround(p, p.walking() ? ground : *b.ground);
    forestBorder(p, b.border);
    borderSites(p, b.layers);
    standDensity(p, b.density);
    groundWater(p, b.water);
    p.present("whether the build has a city");
    citySet(p, p.walking() ? city : *b.city);
    meadow(p, b.meadow);
    designResult(p, b.design);
    structures(p, b.structures);
    p.text("the city build's message", b.cityNote);
}

TEST(GroundBakeFields, EverySentinelLiesWhereTheLayoutPutsItAndReadsBack)
{
    GroundBuild build;
    LayoutPass fill;
    payload(fill, build);
    const std::vector<uint8_t> bytes = payloadOf(build);

    LayoutPass walk(bytes);
    GroundBuild unused;
    payload(walk, unused);
    EXPECT_EQ(walk.failure(), "");
    EXPECT_TRUE(walk.atEnd()) << "nothing after the city build's message";

    GroundBuild read;
    ASSERT_TRUE(readPayload(bytes, read));
    ASSERT_TRUE(read.ground && read.city);
    EXPECT_EQ(payloadOf(read), bytes) << "read back, the same build";
    EXPECT_EQ(read.ground->heights, build.ground->heights);
    EXPECT_EQ(read.design.designLines, build.design.designLines);
    EXPECT_EQ(read.cityNote, build.cityNote);
}

} // namespace
} // namespace qv
