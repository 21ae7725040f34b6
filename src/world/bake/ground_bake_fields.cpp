#include "world/bake/ground_bake_fields.h"

#include "world/bake/bake_budget.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"
#include "world/ground/ground_build.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace qv {

namespace {

static_assert(sizeof(RoadSection) == 160 && std::is_trivially_copyable_v<RoadSection>);
static_assert(sizeof(CityBuilding) == 48 && sizeof(CityTree) == 12 && sizeof(CityMesh) == 12);
static_assert(sizeof(StructChunk) == 32 && sizeof(CityMotorwayStats) == 64 && sizeof(CityStadiumStats) == 24);

// A record the layouts keep as a run of four-byte values (a float4, a car-park row).
template <typename R>
concept FourByteRecord = std::is_trivially_copyable_v<R> && sizeof(R) % 4 == 0;

// One layout, written or read: the layout functions below call the same operations on a
// writer over const records and on a reader over records to fill.
class FieldWriter {
public:
    explicit FieldWriter(BakeWriter& out) : out_(out) {}
    template <typename T>
    requires std::is_arithmetic_v<T>
    void operator()(const T& value) { out_.write(value); }
    void operator()(const bool& value) { out_.writeBool(value); }
    template <typename T>
    requires std::is_enum_v<T>
    void operator()(const T& value) { out_.write(static_cast<std::underlying_type_t<T>>(value)); }
    void operator()(const std::string& text) { out_.writeString(text); }
    // A word that is only ever tested for being non-zero, kept as a bool.
    void flagWord(const uint32_t& word) { out_.writeBool(word != 0); }
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void operator()(const std::vector<T>& list) { out_.writeVector(list); }
    template <typename T>
    void operator()(const std::vector<std::vector<T>>& lists)
    {
        out_.writeRecords(lists, [](BakeWriter& w, const std::vector<T>& list) { w.writeVector(list); });
    }
    // A plain block as it lies in memory.
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void raw(const T& block) { out_.write(&block, sizeof block); }
    // Bytes the layout holds that no record keeps: written as zeros.
    void unkept(size_t count)
    {
        static constexpr std::array<uint8_t, 16> kZeros{};
        out_.write(kZeros.data(), count);
    }
    // A list of small records of four-byte values, counted in those values.
    template <typename R>
    requires FourByteRecord<R>
    void flat(const std::vector<R>& list)
    {
        out_.write(uint32_t(list.size() * (sizeof(R) / 4)));
        out_.write(list.data(), list.size() * sizeof(R));
    }
    // A list of scalars counted in records of N of them (whole records only are kept).
    template <size_t N, typename T>
    void grouped(const std::vector<T>& list)
    {
        const size_t records = list.size() / N;
        out_.write(uint32_t(records));
        out_.write(list.data(), records * N * sizeof(T));
    }
    template <typename T, typename Each>
    void records(const std::vector<T>& list, uint64_t, Each each)
    {
        out_.write(uint32_t(list.size()));
        for (const T& item : list)
            each(*this, item);
    }
    bool good() const { return out_.good(); }

private:
    BakeWriter& out_;
};

class FieldReader {
public:
    explicit FieldReader(BakeReader& in) : in_(in) {}
    template <typename T>
    requires std::is_arithmetic_v<T>
    void operator()(T& value) { in_.read(value); }
    void operator()(bool& value) { in_.readBool(value); }
    template <typename T>
    requires std::is_enum_v<T>
    void operator()(T& value)
    {
        std::underlying_type_t<T> number{};
        in_.read(number);
        value = static_cast<T>(number);
    }
    void operator()(std::string& text) { in_.readString(text); }
    void flagWord(uint32_t& word)
    {
        bool flag = false;
        in_.readBool(flag);
        word = flag ? 1 : 0;
    }
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void operator()(std::vector<T>& list) { in_.readVector(list); }
    template <typename T>
    void operator()(std::vector<std::vector<T>>& lists)
    {
        in_.readRecords(lists, 4, [](BakeReader& r, std::vector<T>& list) { r.readVector(list); });
    }
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void raw(T& block)
    {
        in_.read(&block, sizeof block);
        if (!in_.good())
            block = T{};
    }
    // Passed over: whatever they hold, nothing keeps them.
    void unkept(size_t count)
    {
        std::array<uint8_t, 16> skipped{};
        in_.read(skipped.data(), count);
    }
    template <typename R>
    requires FourByteRecord<R>
    void flat(std::vector<R>& list)
    {
        constexpr size_t kValues = sizeof(R) / 4;
        std::vector<uint32_t> values;
        in_.readVector(values);
        list.assign(values.size() / kValues, {});
        if (values.size() % kValues != 0)
            in_.fail(); // no list of these has such a count
        if (!list.empty())
            std::memcpy(static_cast<void*>(list.data()), values.data(), list.size() * sizeof(R));
        if (!in_.good())
            list.clear();
    }
    template <size_t N, typename T>
    void grouped(std::vector<T>& list)
    {
        std::vector<std::array<T, N>> records;
        in_.readVector(records);
        list.assign(records.size() * N, T{});
        if (!list.empty())
            std::memcpy(list.data(), records.data(), list.size() * sizeof(T));
    }
    template <typename T, typename Each>
    void records(std::vector<T>& list, uint64_t smallest, Each each)
    {
        in_.readRecords(list, smallest, [&](BakeReader&, T& item) { each(*this, item); });
    }
    bool good() const { return in_.good(); }

private:
    BakeReader& in_;
};

template <typename Io, typename G>
void groundFields(Io& io, G& g)
{
    io(g.heightsPerCell), io(g.heightsAcross), io(g.heightsDown), io(g.heights), io(g.heightBase), io(g.heightStep);
    io(g.texelsPerCell), io(g.texelsAcross), io(g.texelsDown), io(g.colour), io(g.cover);
    io.template grouped<12>(g.buildingVertices), io(g.buildingRanges), io.flat(g.buildingKinds),
        io(g.mostBuildingVertices);
    io(g.buildingCells);
    io.flat(g.placements), io(g.placementRanges), io.flat(g.placementKinds), io(g.placementExtras);
    io(g.placementCount), io(g.kindsWithPlacements), io(g.mostPlacements), io(g.forestCellsNoPlacement);
    io(g.forestCells), io(g.claimedDensity), io(g.kindsWithoutPlacements), io(g.cellsWithoutPlacement);
    io.raw(g.unplacedTriangles), io.raw(g.coverQuads), io.raw(g.coverColour), io.raw(g.coverRow);
    io(g.canopyShape), io(g.canopyColour), io(g.canopyKinds), io(g.canopyKindsWithTrees);
    io(g.canopyCoverage), io(g.canopyHeight), io(g.canopySeconds);
    io(g.forestTexelsPerCell), io(g.forestAcross), io(g.forestDown), io(g.forestMap);
    io(g.forestTexels), io(g.vegetationTexels), io(g.clearingTexels), io(g.rockTexels);
    io(g.kindTriangles), io.flat(g.kindSummary), io(g.cellKinds), io(g.cellLow), io(g.cellHigh);
    io(g.altitudeMin), io(g.altitudeMax), io(g.seaLevel);
    io(g.uncoveredNodes), io(g.uncoveredTexels), io(g.crackNodes), io(g.crackTexels), io(g.structureNodes);
    io(g.buildSeconds), io(g.buildText), io(g.built);
    io(g.bareMap), io(g.bareNodes), io(g.treeLineNodes), io(g.bareSeconds);
    io(g.reliefBrickIndex), io(g.reliefBricks), io(g.reliefCells), io(g.reliefNodesMoved), io(g.reliefCellsRefused);
    io(g.reliefMostMoved), io(g.reliefStep), io(g.reliefNote), io(g.reliefLand), io(g.reliefForest);
    io(g.reliefBareToForest), io(g.reliefForestToBare), io(g.reliefHill);
    io(g.detailAtlas), io(g.detailAcross), io(g.detailDown), io(g.detailCells), io(g.detailAmplitude), io(g.detailMost);
}

template <typename Io, typename P>
void borderParamsFields(Io& io, P& p)
{
    io(p.enabled), io(p.coast), io(p.river), io(p.town), io(p.road), io(p.mapEdge), io(p.band), io(p.townClose);
    io(p.townRadius), io(p.townShare), io(p.smooth), io(p.wander), io(p.wanderScale), io(p.seed), io(p.overlay);
    io(p.nodesPerCell), io.flagWord(p.classMap);
}

template <typename Io, typename B>
void borderFields(Io& io, B& b)
{
    io(b.nodesPerCell), io(b.nodesAcross), io(b.nodesDown), io(b.nodeMetres), io(b.cell), io(b.originX);
    io(b.originZ), io(b.cover), io(b.meadow), io(b.townMeadow), io(b.townDistance), io(b.meadowAcross);
    io(b.meadowDown), io(b.meadowTexels), io(b.classMap), io(b.nodes), io(b.seaNodes), io(b.riverNodes);
    io(b.townNodes), io(b.roadNodes), io(b.clearedNodes), io(b.bufferNodes), io(b.fullForestNodes);
    io(b.landCleared), io(b.buildSeconds), io(b.built), io(b.state), io(b.townRadius), io(b.smoothing);
    borderParamsFields(io, b.params);
    io(b.townRadiusDerived), io(b.smoothDerived), io(b.units), io(b.unitsGuessed), io(b.overlayRead);
    io(b.overlayRoads), io(b.overlayTowns), io(b.overlayWater), io(b.overlayTraced), io(b.features);
    io(b.badLines), io(b.overlayNote), io(b.overlaySites), io(b.siteCount), io(b.siteNodes);
}

template <typename Io, typename L>
void layerFields(Io& io, L& l)
{
    io(l.zoneIndex), io(l.zoneBricks), io(l.siteCount), io(l.zoneBrickCount), io(l.zoneAcross), io(l.zoneDown);
    io(l.cellMarks), io(l.cellsAcross), io(l.cellsDown), io(l.trackBricks), io(l.tracks), io(l.trackBrickCount);
    io(l.meadowGroundSites), io(l.artHiddenCells), io(l.planBricks), io(l.plans), io(l.planBrickCount);
    io(l.planTones), io(l.ways), io(l.wayLists), io(l.waysNotListed); // the plans' reading note stays behind
}

template <typename Io, typename D>
void densityFields(Io& io, D& d)
{
    io(d.params.variation), io(d.params.scale), io(d.params.edge), io(d.params.seed);
    io(d.coverBefore), io(d.coverAfter), io(d.seconds), io(d.built);
}

template <typename Io, typename W>
void waterFields(Io& io, W& w)
{
    io(w.nodesPerCell), io(w.nodesAcross), io(w.nodesDown), io(w.nodeMetres), io(w.cell), io(w.originX);
    io(w.originZ), io(w.units), io(w.unitsGuessed), io(w.fields), io(w.fullDepth), io(w.shoreScale);
    io(w.surfaceLevel), io(w.surface), io(w.bodiesOffLevel), io(w.nodesOffLevel);
    io.records(w.bodies, 25, [](auto& o, auto& body) {
        o(body.label), o(body.touchesEdge), o(body.nodes), o(body.level), o(body.spread), o(body.widest);
        o(body.area);
    });
    io(w.nodes), io(w.waterNodes), io(w.seaNodes), io(w.inlandNodes), io(w.seaBodies), io(w.inlandBodies);
    io(w.rockShoreNodes), io(w.sandShoreNodes), io(w.waterShare), io(w.depthMean), io(w.exposureMean);
    io(w.shallowShare), io(w.statedBottomNodes), io(w.deepestStatedBottom), io(w.buildSeconds), io(w.built);
    io(w.state);
    auto& p = w.params;
    io(p.enabled), io(p.nodesPerCell), io(p.deep), io(p.shelfRock), io(p.shelfSand), io(p.cliffSlope);
    io(p.builtShare), io(p.builtKinds), io(p.slopeSpan), io(p.sandReach), io(p.shoal), io(p.shoalScale);
    io(p.shelter), io(p.fullFetch), io(p.levelTolerance), io(p.seed), io(p.shoreScale);
}

template <typename Io, typename C>
void cityFields(Io& io, C& c)
{
    io(c.version), io(c.units), io(c.cell), io(c.parapet_m), io(c.notes), io(c.ground_res);
    io.records(c.styles, 29, [](auto& o, auto& s) {
        o(s.number), o(s.name), o(s.arch), o(s.storeyHeight), o(s.lo0), o(s.hi0), o(s.lo1), o(s.hi1);
    });
    io.records(c.kinds, 73, [](auto& o, auto& k) {
        o(k.kindNumber), o(k.cells), o(k.base), o(k.firstBuilding), o(k.buildingCount), o(k.firstTree);
        o(k.treeCount), o(k.rasterSlice), o(k.top), o(k.reach), o(k.landmark), o(k.pier), o(k.bridge);
        o(k.firstRoad), o(k.roadCount), o(k.firstVehicle), o(k.vehicleCount), o(k.firstMesh), o(k.meshCount);
        o(k.noRaster), o(k.planMade), o(k.vehiclesOnDecks);
    });
    io(c.buildings), io(c.trees);
    io.records(c.roads, 47, [](auto& o, auto& r) {
        o(r.width), o(r.x0), o(r.z0), o(r.y0), o(r.x1), o(r.z1), o(r.y1), o(r.deck), o(r.lanes), o(r.laneWidth);
        o(r.singleLane), o(r.motorway), o(r.medianOffset), o(r.side);
    });
    io(c.meshes), io(c.fileKindCount), io(c.suburbHouses), io(c.meshPoints), io(c.vehicles), io(c.kindMap);
    io(c.cellKind), io(c.rasterCount), io(c.zones), io(c.zoneWidth), io(c.zoneHeight), io(c.rasters);
    io(c.folder), io(c.loaded), io(c.trafficDensity), io(c.downtown), io(c.quiet), io(c.suspensions);
    io(c.undergrounds), io(c.motorwayWidths), io(c.kindMaterial), io(c.replaced), io.raw(c.motorway);
    io.raw(c.expressway), io.raw(c.sectionGiven), io(c.planNotes);
}

template <typename Io, typename M>
void meadowFields(Io& io, M& m)
{
    io(m.originX), io(m.originZ), io(m.zoneTexelsPerUnit), io(m.zoneAcross), io(m.zoneDown);
    io(m.colourTexelsPerUnit), io(m.colourAcross), io(m.colourDown), io(m.colour), io(m.mips), io(m.seconds);
    io(m.urban), io(m.cityTexels), io(m.thinTexels), io(m.faintTexels), io(m.closedPocketsKm2), io.unkept(8);
}

template <typename Io, typename L>
void designLineFields(Io& io, L& line)
{
    io(line.points), io(line.pointFlags);
    io.records(line.crossings, 66, [](auto& o, auto& w) {
        o(w.start), o(w.end), o(w.deckDepth), o(w.titleSpan), o(w.pylonWidth), o(w.pylonOffset), o(w.pylonHeight);
        o(w.deckFromTitle), o.raw(w.deckColour), o.raw(w.sideColour), o.raw(w.pylonColour), o(w.hasPylons);
    });
    io(line.length), io(line.expressway), io(line.halfWidth), io(line.startOnFoot), io(line.endOnFoot);
    io.raw(line.section);
}

template <typename Io, typename D>
void designFields(Io& io, D& d)
{
    io(d.designed), io(d.roadNet.pieces), io(d.roadNet.minX), io(d.roadNet.minZ), io(d.roadNet.cell);
    io(d.roadNet.cols), io(d.roadNet.rows), io(d.roadNet.cellRanges), io(d.roadNet.cellPieces);
    io.raw(d.stats);
    io(d.cityCellCount), io(d.sliceCount), io(d.applySeconds), io(d.baked), io(d.bakeStatus), io(d.readSeconds);
    io(d.key);
    io.records(d.designLines, bakeRecordMinSize(), [](auto& o, auto& line) { designLineFields(o, line); });
    io.records(d.trumpetRamps, 48, [](auto& o, auto& r) {
        o(r.points), o(r.crossedLine), o(r.crossedSides[0]), o(r.crossedSides[1]), o(r.crossedFrom);
        o(r.crossedTo), o(r.width), o(r.linkLine), o(r.linkSides[0]), o(r.linkSides[1]), o(r.linkFrom), o(r.linkTo);
    });
    io.records(d.streetBridges, 39, [](auto& o, auto& b) {
        o(b.points), o(b.width), o(b.shaderClass), o(b.line), o(b.along), o(b.x), o(b.z), o(b.dirX), o(b.dirZ);
        o(b.atInterchange), o(b.sideStreet), o(b.overCut);
    });
    io(d.interchangeCount), io(d.motorwayHalfWidth);
    io.records(d.stadiums, 32, [](auto& o, auto& s) {
        o(s.x), o(s.z), o(s.facingCos), o(s.facingSin), o(s.height), o(s.seed), o.flat(s.parkingRows), o(s.bays);
    });
}

template <typename Io, typename S>
void structureFields(Io& io, S& s)
{
    io(s.built), io(s.mesh.vertices), io(s.designedLines), io(s.designedKm), io.unkept(8), io.raw(s.motorway);
    io(s.suspensionBridges), io(s.towersBuilt), io(s.hangers), io(s.saddles), io(s.hangersLeftOut), io(s.mainSpan);
    io.raw(s.stadiums), io.flat(s.trench), io(s.chunks);
    io(s.facesDropped), io(s.nodesLevelled), io(s.boxesDropped), io(s.designedSlipRoads), io(s.interchanges);
    io(s.designedStreetBridges), io(s.deckFacesDropped), io(s.vehiclesTakenUp), io(s.waterTexels);
    io(s.texelsUnder), io(s.nodesKeptUnder), io(s.seconds);
}

bool stopped(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

// The payload in its order, with the cancel checks after the ground, the water and the city;
// `ground` gives the ground record and `city` writes or reads the city's flag and record.
template <typename Io, typename B, typename Ground, typename City>
bool payloadFields(Io& io, B& build, Ground ground, City city, const std::atomic<bool>* cancel)
{
    groundFields(io, ground());
    if (stopped(cancel))
        return false;
    borderFields(io, build.border);
    layerFields(io, build.layers);
    densityFields(io, build.density);
    waterFields(io, build.water);
    if (stopped(cancel))
        return false;
    city();
    if (stopped(cancel))
        return false;
    meadowFields(io, build.meadow);
    designFields(io, build.design);
    structureFields(io, build.structures);
    io(build.cityNote);
    return io.good();
}

} // namespace

bool writeGroundBakeFields(BakeWriter& out, const GroundBuild& build, const std::atomic<bool>* cancel)
{
    FieldWriter io(out);
    static const TerrainGround kNoGround;
    return payloadFields(
        io, build, [&]() -> const TerrainGround& { return build.ground ? *build.ground : kNoGround; },
        [&] {
            io(bool(build.city));
            if (build.city)
                cityFields(io, *build.city);
        },
        cancel);
}

bool readGroundBakeFields(BakeReader& in, GroundBuild& build, const std::atomic<bool>* cancel)
{
    FieldReader io(in);
    return payloadFields(
        io, build,
        [&]() -> TerrainGround& {
            build.ground = std::make_unique<TerrainGround>();
            return *build.ground;
        },
        [&] {
            bool hasCity = false;
            io(hasCity);
            build.city.reset();
            if (hasCity) {
                build.city = std::make_unique<CitySet>();
                cityFields(io, *build.city);
            }
        },
        cancel);
}

} // namespace qv
