#include "world/ground/terrain_stage.h"

#include "base/format_text.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "world/ground/settings_digest.h"
#include "world/ground/terrain_build_steps.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/byte_grid.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPrime = 0x100000001B3ull;
// A file is looked at again only after this long.
constexpr int64_t kWatchNs = 399'999'999;

// The build's steps with their times: "the tile set in 0.01 s, the ground and its canopy in
// 2.40 s, ...".
std::string stepTimesText(const GroundBuild& build)
{
    std::string text;
    for (const auto& [name, seconds] : build.stepSeconds)
        text += strprintf("%s%s in %.2f s", text.empty() ? "" : ", ", name, seconds);
    return text;
}

double secondsSince(int64_t startNs)
{
    return double(plat::monotonicNs() - startNs) / 1e9;
}

// The stamp of a watched file: its write time XOR a term of its size, 0 when it is gone.
uint64_t fileStamp(const fs::path& path, uint64_t sizeBias)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    const uint64_t sizeTerm = error ? 0 : uint64_t(size) * 1'000'003u + sizeBias;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return sizeTerm;
    return uint64_t(written.time_since_epoch().count()) ^ sizeTerm;
}

// Looks at the file again when the folder changed or the watch time has passed.
void watchFile(const std::string& folder, const char* name, uint64_t sizeBias, std::string& watchedFolder,
               int64_t& checkedAt, uint64_t& stamp)
{
    if (folder != watchedFolder) {
        watchedFolder = folder;
        checkedAt = TerrainStage::kNever;
    }
    const int64_t now = plat::monotonicNs();
    if (checkedAt != TerrainStage::kNever && now - checkedAt <= kWatchNs)
        return;
    checkedAt = now;
    stamp = fileStamp(fs::path(folder) / name, sizeBias);
}

// The newest write time among the folder's files (not its sub-folders); 0 when none.
uint64_t newestWrite(const std::string& folder)
{
    uint64_t newest = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError))
            continue;
        const fs::file_time_type written = it->last_write_time(entryError);
        if (!entryError)
            newest = std::max(newest, uint64_t(written.time_since_epoch().count()));
    }
    return newest;
}

// The load task's body: waits for the build, then finds the ground look its folder names,
// sharing the stage's look when its folder has not changed since it was read.
TerrainStage::Loaded loadBody(std::future<GroundBuild> build, const std::atomic<bool>* cancel,
                              const std::string& folder, std::shared_ptr<const GroundLook> held)
{
    TerrainStage::Loaded loaded;
    loaded.build = build.get();
    if (!loaded.build.set || !loaded.build.ground || cancel->load())
        return loaded;
    const std::string& lookName = loaded.build.set->ground_look;
    if (lookName.empty()) {
        loaded.lookError = "the folder names none (terrain.txt `ground_look`)";
        return loaded;
    }
    const std::string lookFolder = folder + "/" + lookName;
    const uint64_t stamp = newestWrite(lookFolder);
    if (held && held->folder == lookFolder && held->stamp == stamp) {
        loaded.look = std::move(held);
        return loaded;
    }
    auto fresh = std::make_shared<GroundLook>();
    std::string reason;
    bool read = false;
    // A failure inside the task becomes the look's reason, never an exception at the poll.
    try {
        read = readGroundLook(lookFolder, *fresh, &reason);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!read) {
        loaded.lookError = "not read - " + reason;
        return loaded;
    }
    fresh->stamp = stamp;
    loaded.look = std::move(fresh);
    return loaded;
}

template <typename T>
bool landed(const std::future<T>& task)
{
    return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

GroundBuild buildGroundWithoutBake(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                                   GroundLoadAnswer& answer)
{
    answerGroundLoad(answer, false);
    GroundBuild build;
    terrainBuildSteps(build, params.build, cancel, nullptr, params.step);
    build.bakeNote = "built, no bake kept";
    return build;
}

TerrainStage::TerrainStage(TerrainStageTasks stageTasks) : tiles(stageTasks.tileLoad), tasks_(std::move(stageTasks)) {}

TerrainStage::~TerrainStage()
{
    // Both builds are told to stop before either is waited for, so leaving never waits for
    // a whole build. A structures read is short and is only waited for.
    cancel.store(true);
    tiles.requestCancel();
    if (loadRunning)
        loadTask_.wait();
    if (structuresRunning)
        structuresTask_.wait();
}

bool TerrainStage::modern() const
{
    return options && options->terrainMode == TerrainMode::modern;
}

bool TerrainStage::advanced() const
{
    return options && options->terrainMode == TerrainMode::advanced;
}

bool TerrainStage::cityWanted() const
{
    return options && options->terrainCity && cityAllowed && !cityGivenUp;
}

void TerrainStage::beginFrame(const GroundAsk* frameAsk, bool frameDepth, bool dropHeld)
{
    depthAvailable = frameDepth;
    projectionStated = false;
    groundPrimitives = 0;
    flaggedPrimitives = 0;
    levelSum = 0;
    levelCount = 0;
    nodesVisited = 0;
    nodesCulled = 0;
    if (!(modern() || advanced()) || worldHasNoGround) {
        asked = false;
        return;
    }
    if (levelFrames != -1)
        ++levelFrames;
    if (!options->terrainCity)
        cityGivenUp = false;

    if (frameAsk) {
        asked = true;
        backendDrawsStructures = frameAsk->structures;
        watchLandUse(*frameAsk);
        watchTexturePack(*frameAsk);
        const uint64_t key = groundKey();
        if (frameAsk->id != ask.id || frameAsk->folder != ask.folder)
            ask = *frameAsk;
        const Started& started = modern() ? startedTiles : startedGround;
        if (ask.id != started.id || ask.folder != started.folder || key != started.key) {
            if (modern())
                startTiles();
            else
                startLoad();
        }
    } else if (dropHeld) {
        asked = false;
    }

    pollGround();
    if (tiles.poll()) {
        ++groundGeneration;
        groundChanged = true;
    }
}

void TerrainStage::watchLandUse(const GroundAsk& frameAsk)
{
    if (!options || !options->border.overlay || frameAsk.folder.empty()) {
        landUseStamp = 0;
        return;
    }
    watchFile(frameAsk.folder, "landuse.txt", 0, landUseFolder, landUseCheckedAt, landUseStamp);
}

void TerrainStage::watchTexturePack(const GroundAsk& frameAsk)
{
    if (!modern() || !options->terrainPackTextures || frameAsk.folder.empty()) {
        packStamp = 0;
        return;
    }
    watchFile(frameAsk.folder, "pack.texture", 1, packFolder, packCheckedAt, packStamp);
}

void TerrainStage::tileBuildParams(TileBuildParams& params) const
{
    params = TileBuildParams();
    params.chunk = 8;
    params.gutter = 8;
    params.atlas = 2048;
    params.weld = options ? options->terrainCleanup : true;
    params.pack = options ? options->terrainPackTextures : true;
    params.side = sideLimit;
    params.ring = 16;
    if (options && options->drawDistanceExtended) {
        const double reach = double(options->extendedDrawDistance) / 100.0;
        if (reach > 1.0)
            params.ring = int32_t(std::ceil(16.0 * reach - 0.000001));
    }
}

void TerrainStage::waterShoreParams(WaterShoreParams& params) const
{
    params = options ? options->shore : WaterShoreParams();
}

void TerrainStage::groundLoadParams(GroundLoadParams& params, const GroundAsk& forAsk) const
{
    params = GroundLoadParams();
    params.build.folder = forAsk.folder;
    params.bakeName = forAsk.bakeName;
    const uint32_t samples = options ? uint32_t(options->terrainSamples) : 16;
    params.build.heightsPerCell = samples;
    params.build.texelsPerCell = samples;
    if (options) {
        params.build.border = options->border;
        params.build.density = options->forestDensity;
        params.traffic = options->cityTraffic;
    }
    waterShoreParams(params.build.water);
    params.city = cityWanted();
    params.city2 = true;
}

uint64_t TerrainStage::groundKey() const
{
    if (modern()) {
        TileBuildParams params;
        tileBuildParams(params);
        uint64_t h = uint64_t(params.chunk) ^ 0x6D6F6465726Eull;
        h = h * kPrime ^ uint64_t(int64_t(params.ring));
        h = h * kPrime ^ params.gutter;
        h = h * kPrime ^ params.atlas;
        h = h * kPrime ^ (params.weld ? 1u : 0u);
        h = h * kPrime ^ (params.pack ? 1u : 0u);
        h = h * kPrime ^ params.side;
        if (params.pack)
            h = h * kPrime ^ packStamp;
        return h * kPrime;
    }
    WaterShoreParams shore;
    waterShoreParams(shore);
    const uint64_t digest = options ? bakeSettingsDigest(options->border, options->forestDensity, shore,
                                                         uint32_t(options->terrainSamples))
                                    : bakeSettingsDigest(TerrainBorderParams(), ForestDensity(), shore, 16);
    uint64_t h = digest ^ landUseStamp;
    h = cityWanted() ? (h * kPrime ^ 1u) * kPrime : h * kPrime * kPrime;
    h ^= std::bit_cast<uint32_t>(options ? options->cityTraffic : 1.0f);
    return h * kPrime;
}

void TerrainStage::stopLoad()
{
    if (!loadRunning)
        return;
    cancel.store(true);
    loadTask_.wait();
    loadRunning = false;
}

void TerrainStage::startLoad()
{
    stopLoad();
    cancel.store(false);
    groundError.clear();
    loadRunning = true;
    ++loadsStarted;
    startedGround = Started{ask.id, ask.folder, groundKey()};

    GroundLoadParams params;
    groundLoadParams(params, ask);
    loadCity = params.city;
    params.step = &loadStep;
    loadStartedAt = plat::monotonicNs();
    GroundLoadTask task = groundLoadStart(params, &cancel, tasks_.groundLoad);
    loadTask_ = std::async(std::launch::async,
                           [build = std::move(task.build), flag = &cancel, folder = ask.folder, held = look]() mutable {
                               return loadBody(std::move(build), flag, folder, std::move(held));
                           });
    logLine("ground", "%s: %s", ask.folder.c_str(),
            task.quick    ? "reading its bake"
            : params.city ? "building its ground and its city behind the frames (no bake to read)"
                          : "building its ground behind the frames (no bake to read)");
    // A bake is read quickly, so the frame waits for it; a build goes on behind the frames.
    if (task.quick)
        loadTask_.wait();
    loadWaited = task.quick;
    startStructures();
}

void TerrainStage::startTiles()
{
    if (loadRunning) {
        // Switched from the advanced mode: returning to it loads its ground again.
        stopLoad();
        startedGround = Started();
    }
    startedTiles = Started{ask.id, ask.folder, groundKey()};
    TileBuildParams params;
    tileBuildParams(params);
    tiles.start(ask.folder, ask.bakeName, params);
    // The frame that starts a tile build waits for it; its poll publishes it.
    tiles.wait();
}

void TerrainStage::pollGround()
{
    if (!loadRunning || !landed(loadTask_))
        return;
    Loaded loaded = loadTask_.get();
    loadRunning = false;
    look = std::move(loaded.look);
    lookError = std::move(loaded.lookError);
    loadSeconds = secondsSince(loadStartedAt);
    bakeNote = loaded.build.bakeNote;
    if (!loaded.build.ground) {
        groundError = loaded.build.error.empty() ? "the ground could not be read" : loaded.build.error;
        logLine("ground", "%s: %s", startedGround.folder.c_str(), groundError.c_str());
        return;
    }
    // Once a load: where the ground came from, and why a bake there was not used.
    const char* folder = startedGround.folder.c_str();
    if (!loaded.build.stepSeconds.empty())
        logLine("ground", "%s: built %s", folder, stepTimesText(loaded.build).c_str());
    if (!bakeNote.empty())
        logLine("ground", "%s: %s", folder, bakeNote.c_str());
    // And what it was made without: the land use, look, city or city plan the folder has that
    // could not be read, or the land use's first line that could not.
    const ForestBorder& border = loaded.build.border;
    if (!border.overlayNote.empty())
        logLine("ground", "%s: landuse.txt: %s%s", folder, border.overlayNote.c_str(),
                border.badLines > 1 ? strprintf(" (%u lines not read)", border.badLines).c_str() : "");
    if (!look && !lookError.empty() && loaded.build.set && !loaded.build.set->ground_look.empty())
        logLine("ground", "%s: its ground look %s", folder, lookError.c_str());
    if (!loaded.build.cityNote.empty())
        logLine("ground", "%s: its city not built: %s", folder, loaded.build.cityNote.c_str());
    if (loaded.build.city && !loaded.build.city->planNotes.empty()) {
        std::string notes = loaded.build.city->planNotes;
        while (!notes.empty() && (notes.back() == ' ' || notes.back() == ';'))
            notes.pop_back();
        logLine("ground", "%s: city_plan.txt: %s", folder, notes.c_str());
    }
    publish(loaded.build);
}

void TerrainStage::publish(GroundBuild& build)
{
    set = std::move(build.set);
    ground = std::move(build.ground);
    ++groundsPublished;
    border = std::move(build.border);
    layers = std::move(build.layers);
    buildCoverageSums();
    density = std::move(build.density);
    water = std::move(build.water);
    city = std::move(build.city);
    cityNote = std::move(build.cityNote);
    meadow = std::move(build.meadow);
    design = std::move(build.design);
    cityStructures = std::move(build.structures);
    titleMapFollow = TitleMapFollow();
    // The new ground carries no cuts: the structures are cut and stood on it again.
    structures.cut = false;
    structuresStood = false;
    cityShadowTop = 1e30f;
    for (const StructChunk& chunk : cityStructures.chunks)
        cityShadowTop = std::min(cityShadowTop, 400.0f - std::max(chunk.minY, chunk.maxY));
    groundChanged = true;
    ++groundGeneration;
}

bool TerrainStage::cityDrawable() const
{
    return options && options->terrainCity && cityAllowed && !cityGivenUp && city && city->built && cityReady;
}

void TerrainStage::buildCoverageSums()
{
    const uint32_t width = set ? set->grid_width : 0;
    const uint32_t height = set ? set->grid_height : 0;
    const size_t cells = size_t(width) * height;

    if (cells > 0 && layers.cellMarks.size() >= cells)
        marksSum.build(width, height, [&](size_t cell) { return layers.cellMarks[cell] != 0; });
    else
        marksSum.clear();

    if (cells > 0 && ground && set->map.size() >= cells) {
        const size_t kinds = set->kinds.size();
        const auto& summary = ground->kindSummary;
        buildingCellSum.build(width, height, [&](size_t cell) {
            const uint32_t kind = set->map[cell] & 0x1FFu;
            if (kind < 1 || kind > kinds || summary.size() < kind)
                return false;
            const auto flags = int64_t(summary[kind - 1][3]);
            return (flags & 1) != 0 && (flags & 16) == 0;
        });
    } else {
        buildingCellSum.clear();
    }

    const size_t bareTexels = ground ? size_t(ground->forestAcross) * ground->forestDown : 0;
    if (bareTexels > 0 && ground->bareMap.size() == bareTexels * 4)
        bareSum.build(ground->forestAcross, ground->forestDown, [&](size_t texel) {
            return ground->bareMap[texel * 4] != 0 || ground->bareMap[texel * 4 + 1] != 0;
        });
    else
        bareSum.clear();

    const size_t coverTexels = ground ? size_t(ground->texelsAcross) * ground->texelsDown : 0;
    if (coverTexels > 0 && ground->cover.size() == coverTexels)
        waterSum.build(ground->texelsAcross, ground->texelsDown,
                       [&](size_t texel) { return ground->cover[texel] == 1; });
    else
        waterSum.clear();
}

void TerrainStage::startStructures()
{
    if (structuresRunning || structuresFolder == ask.folder)
        return;
    if (!backendDrawsStructures) {
        structures = StructureSet();
        structures.status = "none: this backend does not draw them (the title's own stand)";
        return;
    }
    structuresFolder = ask.folder;
    structuresRunning = true;
    structures = StructureSet();
    structuresStood = false;
    ++structuresGeneration;
    structuresTask_ = std::async(std::launch::async, [read = tasks_.readStructures, folder = ask.folder] {
        StructureSet found;
        if (!read)
            return found;
        try {
            read(folder, found);
        } catch (const std::exception& e) {
            found = StructureSet();
            found.status = std::string("none (reading them failed: ") + e.what() + ")";
        }
        return found;
    });
}

void TerrainStage::noteStructures() const
{
    // Once a read: why a folder's structures are not drawn, and what of them is not. A folder
    // without structures.txt has none to draw, which is no fault.
    const char* folder = structuresFolder.c_str();
    if (!structures.loaded && !structures.status.empty() &&
        structures.status != "none (the folder has no structures/structures.txt)")
        logLine("ground", "%s: its structures not drawn - %s", folder, structures.status.c_str());
    for (const std::string& note : structures.notes)
        logLine("ground", "%s: structures: %s", folder, note.c_str());
}

void TerrainStage::pollStructures()
{
    if (structuresRunning && landed(structuresTask_)) {
        structures = structuresTask_.get();
        structuresRunning = false;
        structuresStood = false;
        noteStructures();
        if (structuresFolder != ask.folder) {
            // The ask moved on while it was read.
            structures = StructureSet();
            structuresFolder.clear();
            if (asked)
                startStructures();
        }
    }
    if (!set || !ground)
        return;
    if (structures.loaded && !structures.cut) {
        structures.cutKinds(*set, *ground);
        ++structuresGeneration;
        structuresStood = false;
    }
    const bool draw = backendDrawsStructures && options && options->terrainStructures && options->terrainBuildings;
    if (!structuresStood || draw != structuresDrawn) {
        structures.stand(*set, *ground, draw);
        structuresStood = true;
        structuresDrawn = draw;
        ++standGeneration;
    }
}

bool TerrainStage::busyReason(std::string* reason) const
{
    auto say = [reason](std::string text, bool busy) {
        if (reason)
            *reason = std::move(text);
        return busy;
    };
    if (!(modern() || advanced()) || worldHasNoGround)
        return say("", false);
    if (modern())
        return tiles.running ? say("the tile set is being built on a worker thread", true) : say("", false);
    if (loadRunning)
        return say("the ground is being built on a worker thread", true);
    if (structuresRunning)
        return say("the folder's structures are being read on a worker thread", true);
    if (set && ground && structures.loaded && (!structures.cut || !structuresStood))
        return say("the folder's structures are being stood on the ground", true);
    if (!asked)
        return say("", false);
    if (!groundDrawable())
        return say(std::string("the ground is not being drawn: ") + whyNotDrawn(), true);
    if (levelSteady < 8) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the ground's exposure is still converging (%.6f; its last step %.7f of itself, %u frame%s ago)",
                      double(level), double(levelChange), unsigned(levelFrames), levelFrames == 1 ? "" : "s");
        return say(text, true);
    }
    return false;
}

float TerrainStage::townOpenAt(float cellX, float cellZ) const
{
    const uint32_t perCell = ground ? ground->forestTexelsPerCell : 0;
    return sampleByteGrid(border.meadow, perCell, int32_t(border.meadowAcross), int32_t(border.meadowDown), cellX,
                          cellZ);
}

float TerrainStage::cityEdgePresenceAt(float x, float z) const
{
    if (!meadow.hasEdgeField())
        return -1.0f;
    // Truncated toward zero; a point past the 32-bit range, or not a number, is off the field.
    const float across = (x - meadow.originX) * meadow.zoneTexelsPerUnit;
    const float down = (z - meadow.originZ) * meadow.zoneTexelsPerUnit;
    if (!(std::fabs(across) < 2e9f && std::fabs(down) < 2e9f))
        return -1.0f;
    const int32_t column = int32_t(across), row = int32_t(down);
    if (column < 0 || row < 0 || uint32_t(column) >= meadow.zoneAcross || uint32_t(row) >= meadow.zoneDown)
        return -1.0f;
    const size_t texel = size_t(row) * meadow.zoneAcross + size_t(column);
    return float(meadow.urban[texel * 2]) / 255.0f;
}

const char* TerrainStage::whyNotDrawn() const
{
    if (!(modern() || advanced()))
        return "not asked";
    if (worldHasNoGround)
        return "this world holds no ground";
    if (modern() && !drawsTileGround)
        return "this backend has no tile ground";
    if (advanced() && !drawsBuiltGround)
        return "this backend has no terrain stage";
    if (!backendReady)
        return notReadyReason.empty() ? "the backend is not ready to draw the ground" : notReadyReason.c_str();
    if (!asked)
        return "the title has named no ground";
    const bool built = modern() ? tiles.tileGround && tiles.tileGround->built : ground && ground->built;
    if (built) {
        if (!depthAvailable)
            return "modern.depth is off, and the ground needs a depth buffer to sort under the game's objects";
        if (!cameraTaken)
            return "the frame had no camera with a position";
        return "";
    }
    if (modern()) {
        if (tiles.running)
            return "the tile set is still being built";
        return tiles.status.empty() ? "no tile set built yet" : tiles.status.c_str();
    }
    if (loadRunning)
        return "the ground is still being built";
    return groundError.empty() ? "no ground built yet" : groundError.c_str();
}

void TerrainStage::heightRange(int32_t column0, int32_t row0, int32_t cells, float& low, float& high, float* rawHigh,
                               float* rawLow) const
{
    float lo = 0, hi = 0;
    if (ground) {
        lo = ground->altitudeMin;
        hi = ground->altitudeMax;
    }
    if (cells > 0 && set && ground && set->grid_width > 0 && set->grid_height > 0) {
        const size_t gridCells = size_t(set->grid_width) * set->grid_height;
        if (ground->cellLow.size() >= gridCells && ground->cellHigh.size() >= gridCells) {
            const int32_t step = std::max(1, cells / 8);
            float walkLow = 1e30f, walkHigh = -1e30f;
            for (int64_t r = row0; r < int64_t(row0) + cells; r += step)
                for (int64_t c = column0; c < int64_t(column0) + cells; c += step) {
                    const int32_t x = set->edgeCell(c - set->origin_x, set->grid_width);
                    const int32_t z = set->edgeCell(r - set->origin_z, set->grid_height);
                    const size_t cell = size_t(z) * set->grid_width + size_t(x);
                    walkLow = std::min(walkLow, ground->cellLow[cell]);
                    walkHigh = std::max(walkHigh, ground->cellHigh[cell]);
                }
            if (walkHigh >= walkLow) {
                lo = walkLow;
                hi = walkHigh;
            }
        }
    }
    if (rawHigh)
        *rawHigh = hi;
    if (rawLow)
        *rawLow = lo;
    // The Terrain block's detail reach and canopy height.
    const float detail = constants.tDetail[0];
    low = lo - 64.0f - detail;
    high = hi + 64.0f + detail + constants.tFoliage[0];
}

} // namespace qv
