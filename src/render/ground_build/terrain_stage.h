#pragma once
// The per-frame driver of the advanced and modern grounds. Each frame it is told which ground
// is asked for, decides whether what it holds still fits the ask and the settings, starts or
// cancels the tasks that load the ground, build the tile set and read the folder's
// structures, publishes what lands, and says in words what the ground waits for.

#include "render/ground_build/build_step.h"
#include "render/ground_build/coverage_sum.h"
#include "render/ground_build/ground_build.h"
#include "render/ground_build/ground_load.h"
#include "render/ground_build/tile_stage.h"
#include "render/stage/stage_frame.h"
#include "render/terrain/ground_look.h"
#include "render/terrain/structure_set.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace qv {

struct RendererOptions;

// The ground a frame asks for; a new `id` starts a new load even in the same folder.
struct GroundAsk {
    std::string folder; // holds terrain.txt
    std::string bakeName;
    uint64_t id = 0;
};

// Builds the ground of the folder, keeping no bake.
GroundBuild buildGroundWithoutBake(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                                   GroundLoadAnswer& answer);

// Reads a ground folder's structures into an empty set.
using StructureReadFunction = std::function<void(const std::string& groundFolder, StructureSet& set)>;

// What the stage's tasks run: each runs on a thread of its own.
struct TerrainStageTasks {
    GroundLoadFunction groundLoad = buildGroundWithoutBake;
    TileLoadFunction tileLoad = buildTilesWithoutBake;
    StructureReadFunction readStructures; // none: no structures are read
};

class TerrainStage {
public:
    // What a load task gives: the landed build and the ground look its folder names.
    struct Loaded {
        GroundBuild build;
        std::shared_ptr<const GroundLook> look;
        std::string lookError;
    };
    // What a load or a tile build was last started for; all ones when nothing was.
    struct Started {
        uint64_t id = ~0ull;
        std::string folder;
        uint64_t key = ~0ull;
    };

    explicit TerrainStage(TerrainStageTasks tasks);
    // Cancels the running load and tile build at once, then waits for every task.
    ~TerrainStage();
    TerrainStage(const TerrainStage&) = delete;
    TerrainStage& operator=(const TerrainStage&) = delete;

    // Once a frame: `ask` null when the frame names no ground; `dropHeld` when its world has
    // no ground of its own, so that the ground last asked for is no longer held.
    void beginFrame(const GroundAsk* ask, bool depthAvailable, bool dropHeld);
    // The key of what the wanted ground depends on besides the ask.
    [[nodiscard]] uint64_t groundKey() const;
    void tileBuildParams(TileBuildParams& params) const;
    void waterShoreParams(WaterShoreParams& params) const;
    void groundLoadParams(GroundLoadParams& params, const GroundAsk& forAsk) const;
    // Takes a landed ground load and publishes its ground.
    void pollGround();
    // The structure step: takes a landed read, then cuts and stands the structures on the
    // ground held.
    void pollStructures();
    // True while the ground is still being prepared; the reason (when given) says why.
    [[nodiscard]] bool busyReason(std::string* reason) const;
    // Why the ground is not drawn; "" when nothing stands in the way. The text lives until the
    // stage next changes.
    [[nodiscard]] const char* whyNotDrawn() const;
    [[nodiscard]] bool groundDrawable() const { return *whyNotDrawn() == '\0'; }
    // The ground heights over a square of map cells, widened by the detail and canopy margins.
    void heightRange(int32_t column0, int32_t row0, int32_t cells, float& low, float& high, float* rawHigh) const;

    // Set by the backend.
    const RendererOptions* options = nullptr;
    bool drawsBuiltGround = false;
    bool drawsTileGround = false;
    uint32_t sideLimit = 0;
    bool backendReady = false;
    std::string notReadyReason;
    bool cityAllowed = false;
    bool cityGivenUp = false;
    std::string cityGivenUpReason;
    bool backendDrawsStructures = false;
    // The terrain constant block's detail and foliage reach, which heightRange adds.
    float detailMargin = 0;
    float foliageMargin = 0;

    // The frame's request.
    bool depthAvailable = false;
    bool asked = false;
    bool worldHasNoGround = false;
    GroundAsk ask;
    Started startedGround;
    Started startedTiles;
    uint64_t landUseStamp = 0;
    std::string landUseFolder;
    int64_t landUseCheckedAt = kNever;
    uint64_t packStamp = 0;
    std::string packFolder;
    int64_t packCheckedAt = kNever;

    // The ground load.
    bool loadRunning = false;
    std::atomic<bool> cancel{false};
    BuildStep loadStep;
    uint32_t loadsStarted = 0;
    int64_t loadStartedAt = 0; // monotonic ns
    double loadSeconds = 0;
    bool loadWaited = false;
    bool loadCity = false; // the city flag the last load ran with
    std::string groundError;
    std::string bakeNote;
    std::shared_ptr<const GroundLook> look;
    std::string lookError;
    uint32_t groundsPublished = 0;

    // The published ground.
    std::unique_ptr<TerrainSet> set;
    std::unique_ptr<TerrainGround> ground;
    ForestBorder border;
    LandUseLayers layers;
    StandDensity density;
    GroundWater water;
    GroundMeadow meadow;
    std::string cityNote;
    CoverageSum marksSum;
    CoverageSum buildingCellSum;
    CoverageSum bareSum;
    CoverageSum waterSum;
    uint64_t groundGeneration = 0;
    bool groundChanged = false;

    TileStage tiles;

    // The folder's structures.
    StructureSet structures;
    bool structuresRunning = false;
    std::string structuresFolder;
    bool structuresStood = false;
    bool structuresDrawn = false;
    uint64_t structuresGeneration = 0;
    uint64_t standGeneration = 0;

    // The frame state the ground follow fills. The projection is the last one stated (a
    // 320 x 240 picture at H 296 until a frame states one); the camera is the frame's first
    // with a position.
    bool projectionStated = false;
    uint16_t h = 296;
    float centreX = 160.0f;
    float centreY = 120.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 319;
    int32_t y1 = 239;
    FrameCamera camera;
    bool cameraTaken = false;
    // The level a stage folder's frame carries, and the frame's time in seconds.
    float recordedLevel = 1.0f;
    double frameSeconds = 0.0;
    uint32_t groundPrimitives = 0;
    uint32_t flaggedPrimitives = 0;
    double levelSum = 0;
    uint32_t levelCount = 0;
    float level = 0;
    float levelChange = 0;
    uint32_t levelSteady = 0;
    uint32_t levelFrames = 0;

    static constexpr int64_t kNever = INT64_MIN;

private:
    bool modern() const;
    bool advanced() const;
    bool cityWanted() const;
    void watchLandUse(const GroundAsk& frameAsk);
    void watchTexturePack(const GroundAsk& frameAsk);
    void stopLoad();
    void startLoad();
    void startTiles();
    void startStructures();
    void publish(GroundBuild& build);
    void buildCoverageSums();

    TerrainStageTasks tasks_;
    std::future<Loaded> loadTask_;
    std::future<StructureSet> structuresTask_;
};

} // namespace qv
