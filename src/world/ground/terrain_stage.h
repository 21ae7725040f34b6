#pragma once
// The per-frame driver of the advanced and modern grounds. Each frame it is told which ground
// is asked for, decides whether what it holds still fits the ask and the settings, starts or
// cancels the tasks that load the ground, build the tile set and read the folder's
// structures, publishes what lands, and says in words what the ground waits for.

#include "world/grid/grid_ops.h"
#include "world/ground/build_step.h"
#include "world/ground/city_frame.h"
#include "world/ground/coverage_sum.h"
#include "world/ground/forest_instances.h"
#include "world/ground/ground_build.h"
#include "world/ground/ground_load.h"
#include "world/ground/ground_patch.h"
#include "world/ground/ground_projection.h"
#include "world/ground/shadow_cascade.h"
#include "world/ground/terrain_constants.h"
#include "world/ground/tile_stage.h"
#include "world/ground/tree_cull_counts.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/title_map_follow.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct PatchGroup;
struct RendererOptions;

// What the fog band gives the tile ground: the depth at which it is full (0 when it does not
// apply), the title's ground reach (0 without one) and whether it counts distance along the ray.
// Which way the ground's underside turns on the screen: shown while the eye may be under the
// ground (every face may be seen), else clockwise for the title's own view (its top turns
// counter-clockwise) and counter-clockwise for a mirrored one.
enum class GroundUnderside { shown, clockwise, counterClockwise };

struct TileFrameFog {
    float fullDepth = 0;
    float reach = 0;
    bool radial = false;
};

// What the frame's sky and fog give the ground: the atmosphere stage's values while it is
// live, the scene's fallback sun, the fog band's constants, the frame time and the scale.
struct GroundFrameSky {
    bool live = false; // modern.sky advanced and the atmosphere's fit, sun, environment and tables ready
    float sun[3] = {0, -1, 0};
    float sunColour[3] = {1, 1, 1};
    bool environment = false;        // a stage environment is in force
    float surfaceGain = 0;           // its surface_gain
    float stageSunElevation = -1000; // degrees; -999 or below when it states none
    bool skyReady = false;           // the sky's nine coefficients are given
    std::array<std::array<float, 3>, 9> sky{};
    uint32_t tableGeneration = 0;
    float skyScale = 1;
    float gamma = 2.2f;
    float displayScale = 1;
    float irradianceScale = 1;
    float planetRadius = 6371000; // metres
    bool hasFallbackSun = false;
    float fallbackSun[3] = {0, -1, 0};
    std::array<float, 4> fog{};
    std::array<float, 3> fogColour{};
    float time = 0;
    float internalScale = 1;
    TileFrameFog tileFog;
};

// The ground a frame asks for; a new `id` starts a new load even in the same folder.
struct GroundAsk {
    std::string folder; // holds terrain.txt
    std::string bakeName;
    uint64_t id = 0;
    bool structures = false; // the frame's backend draws the folder's structures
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
    // The reader of the ground folders' structures, for the folders asked from now on.
    void readStructuresWith(StructureReadFunction read) { tasks_.readStructures = std::move(read); }
    // The ground's load for the loads started from now on.
    void loadGroundWith(GroundLoadFunction load) { tasks_.groundLoad = std::move(load); }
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
    // Logs what kept the structures just read from being drawn whole.
    void noteStructures() const;
    // True while the ground is still being prepared; the reason (when given) says why.
    [[nodiscard]] bool busyReason(std::string* reason) const;
    // Why the ground is not drawn; "" when nothing stands in the way. The text lives until the
    // stage next changes.
    [[nodiscard]] const char* whyNotDrawn() const;
    [[nodiscard]] bool groundDrawable() const { return *whyNotDrawn() == '\0'; }
    // How far the town's buffer holds the ground open at a point in cells, 0 to 1, read from
    // the border's open mask at the forest map's texels a cell; -1 without a mask.
    [[nodiscard]] float townOpenAt(float cellX, float cellZ) const;
    // The city's edge presence under a point in units, 0 to 1; -1 off its field or without one.
    [[nodiscard]] float cityEdgePresenceAt(float x, float z) const;
    // The city may be drawn this frame: asked for, allowed, not given up, built and ready.
    [[nodiscard]] bool cityDrawable() const;
    // The ground heights over a square of map cells, widened by the detail and canopy margins;
    // the heights without the margins go to rawLow and rawHigh when given.
    void heightRange(int32_t column0, int32_t row0, int32_t cells, float& low, float& high, float* rawHigh,
                     float* rawLow = nullptr) const;

    // A title ground primitive the scene resolve replaced: its projection (the frame's first
    // wins) and its vertex colours (RGB bytes) as samples of the title's lighting.
    void takeGroundPrimitive(const GroundProjection& projection, bool flagged, const uint8_t (*colours)[3], int count);
    // True when the box (world units, y downward) lies wholly outside the title's view; the
    // nearest and farthest view depths of its corners are written either way, and `within`
    // tells whether the box lies wholly inside the view, every corner on the inner side of
    // every plane (every box within it is then inside too).
    [[nodiscard]] bool boxOutsideView(float x0, float x1, float y0, float y1, float z0, float z1,
                                      float* nearest = nullptr, float* farthest = nullptr,
                                      bool* within = nullptr) const;
    // The width and height, in the title's screen pixels, of the rectangle the box's part in
    // front of the near plane covers on the screen, cut to the drawing area; 0 by 0 when none
    // of it shows.
    [[nodiscard]] std::array<float, 2> boxOnScreen(float x0, float x1, float y0, float y1, float z0, float z1) const;
    // Smooths the title's lighting level with this frame's samples.
    void smoothLevel();
    // The view as the Terrain block takes it.
    [[nodiscard]] TerrainView terrainView() const;
    // How the ground's underside turns this frame. Seen from above its surface, a face of the
    // ground that turns its underside to the eye lies behind a face turned to it along the
    // same ray, so the passes that draw the ground for the picture may leave it out.
    [[nodiscard]] GroundUnderside groundUnderside() const;

    // The frame preparation: once the ground can be drawn, its structures stood, the sun, sky
    // and exposure derived, the Terrain block filled and the frame's patches, buildings,
    // trees, cascades and casters listed.
    void prepareFrame(const GroundFrameSky& sky);
    // The motorway design's state at a point, for `renderer info motorway X Z`: the nearest
    // line within 300 m, its surface and the ground there. Ends with a line feed.
    [[nodiscard]] std::string describeMotorwayAt(float x, float z) const;

    // The sun, the sky's light, the level and the exposure gain of the frame, for the block.
    [[nodiscard]] TerrainFrameLight frameLight(const GroundFrameSky& sky);
    // The modern mode's frame: the title's map followed on the tile set, the chunks in view.
    void prepareTileFrame(const TileFrameFog& fog);
    // The city's frame: the City block, the cells' draws by band and cascade and the
    // structure ranges in view and in each cascade.
    void prepareCityFrame();

    // The ground patches in view, fine near the camera and coarse far away.
    void buildPatches();
    // The near patches crossing the view's edge cut into squares of their own quads, those
    // wholly out of view left out, into `pieces`: each piece the same grid lines and heights
    // as the part of its patch it covers, its outer sides hanging the patch's skirts, its inner
    // ones none.
    void cutPatchPieces();
    void subdividePatch(float x0, float z0, float size, float range);
    // The most quads along a side a patch needs for its picture: about one for two pixels of
    // the picture along the rectangle its surface covers on the screen (the sides' geometric
    // mean, so that ground seen edge-on takes few), a power of two from 1 to 64.
    [[nodiscard]] uint32_t pictureQuads(float x0, float z0, float size, float low, float high) const;
    // The frame's patches of a ring (cascade -1) or of a cascade's casters in their draw
    // groups, with the shading distance t and whether their shading needs split them. A
    // ring's runs split where their patches' skirts start or stop hanging, leave out the
    // patches drawn as pieces and end with the pieces' runs (their firsts counted past the
    // patches, as the patch array holds them).
    [[nodiscard]] std::vector<PatchGroup> selectPatches(bool far, int cascade, float t, bool flagsMatter) const;
    [[nodiscard]] bool mayHoldBuildings(float x, float z, float size) const;
    // The building cells and the standing structures in view, with each structure's level.
    void collectBuildingsInView();
    // The frame's tree instances, their levels `levelDistance` units apart (doubling every
    // second level); their count goes into the Terrain block.
    void collectForest(float levelDistance);
    // Fits the three shadow cascades to slices of the view for the sun (floored), keeping the
    // far one from an earlier frame while nothing it depends on changed.
    void fitCascades(const float sunDirection[3]);
    void holdFarCascade(const float sun[3]);
    // Gives the two near cascades a new picture only when what they draw changed (their fit,
    // the sun, the view, their casters) or they were kept as long as the far one may be.
    void keyNearCascades();
    // With the option on, keeps near cascade `i` from the frame it was drawn in while its
    // slice (the eight corners) lies inside what it was drawn for, the sun, the ground, the
    // city and the settings the same, for as long as the far one may be held.
    void keepNearCascade(size_t i, const float sun[3], const float (&corners)[8][3]);
    // Marks for every ground patch the cascades it casts into, and the buckets of trees that
    // may cast into each.
    void selectCasters();
    // What the far cascade's picture depends on besides the ground, the city, the sun and the
    // camera: the settings that shape the ground and the title's projection.
    [[nodiscard]] uint64_t farCascadeKey() const;

    // Set by the backend.
    const RendererOptions* options = nullptr;
    bool drawsBuiltGround = false;
    bool drawsTileGround = false;
    uint32_t sideLimit = 0;
    bool backendReady = false;
    std::string notReadyReason;
    bool cityAllowed = false;
    bool cityReady = false;
    std::string cityNotReadyReason;
    bool cityGivenUp = false;
    std::string cityGivenUpReason;
    bool capturesCanopy = false;
    bool readsTreeCounts = false;
    TreeCullCounts treeCounts;

    // The frame's request; whether its backend draws the folder's structures, from its ask.
    bool backendDrawsStructures = false;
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
    std::unique_ptr<CitySet> city;
    std::string cityNote;
    CityDesignResult design;
    CityStructResult cityStructures;
    // The least, over the city structures' draw boxes, of 400 - the box's top; 1e30 without any.
    float cityShadowTop = 1e30f;
    CoverageSum marksSum;
    CoverageSum buildingCellSum;
    CoverageSum bareSum;
    CoverageSum waterSum;
    uint64_t groundGeneration = 0;
    bool groundChanged = false;

    // Following the title's own map on the built ground; the three rectangles (heights in
    // nodes, texels, cells) collect what changed for the backends to upload again.
    TitleMapFollow titleMapFollow;
    // The title's own map, handed by the scene resolve on the frames it carries one, and the
    // world offsets at which the title draws its ground again.
    std::vector<uint16_t> titleMap;
    bool titleMapHanded = false;
    std::vector<RepeatOffset> repeatOffsets;
    CellBox changedHeights;
    CellBox changedTexels;
    CellBox changedCells;
    bool groundRectangles = false;
    uint32_t titleMapRemakes = 0;

    TileStage tiles;

    // The folder's structures.
    StructureSet structures;
    bool structuresRunning = false;
    std::string structuresFolder;
    bool structuresStood = false;
    bool structuresDrawn = false;
    uint64_t structuresGeneration = 0;
    uint64_t standGeneration = 0;

    // The frame state the ground follow fills.
    bool projectionStated = false;
    bool cameraTaken = false;
    double frameSeconds = 0.0; // the frame's time, seconds
    uint32_t groundPrimitives = 0;
    uint32_t flaggedPrimitives = 0;
    double levelSum = 0;
    uint32_t levelCount = 0;
    // The title's shading smoothed over frames: the console's neutral 128 grey (a level of 1),
    // settled, until the title's ground primitives give samples of their own.
    float level = 1;
    float levelChange = 0;
    uint32_t levelSteady = 8;
    int32_t levelFrames = 0; // -1: not counted
    uint32_t nodesVisited = 0;
    uint32_t nodesCulled = 0;
    // The projection last stated, with a 320 x 240 picture's until one is.
    uint16_t h = 296;
    float centreX = 160;
    float centreY = 120;
    int32_t offsetX = 0, offsetY = 0;
    int32_t x0 = 0, y0 = 0, x1 = 319, y1 = 239;
    GroundCamera camera;
    // The picture's pixels a screen pixel along each side: the frame's internal scale.
    float pictureScale = 1;
    float recordedLevel = 1; // the level a stage folder's frame carries
    float gain = 1;
    float flatIrradiance = 0; // a level surface facing up, and its sun and sky shares
    float sunIrradiance = 0;
    float skyIrradiance = 0;
    bool environmentGain = false;
    float sunRaw[3] = {0, -1, 0}; // before the elevation floor
    float sunElevation = 0;       // degrees
    float sunFloor = 0;
    bool skyFromAtmosphere = false;
    uint32_t skyGeneration = 0;

    // The frame's lists and block.
    TerrainConstants constants{};
    std::vector<GroundPatch> patches;
    // The pieces of the patches cut at the view's edge, the patches cut, and the pieces left
    // out as wholly out of view.
    std::vector<GroundPatch> pieces;
    uint32_t piecedPatches = 0;
    uint32_t piecesLeftOut = 0;
    float refine = 1;
    uint32_t detailPatches = 0;
    uint32_t detailTriangles = 0;
    std::vector<uint32_t> buildingCellsInView; // into the ground's buildingCells
    std::vector<StructureLod> structureLods;
    ForestFrame forest;

    // The shadow cascades, near to far, and the patches that cast into each (bit c cascade c).
    struct HeldCascade {
        ShadowCascade cascade;
        Float4 rows[4] = {};
        uint64_t key = 0;
        uint64_t groundGeneration = 0;
        bool city = false;
        float position[3] = {};
        float forward[3] = {};
        float up[3] = {};
        float sun[3] = {};
        uint32_t age = 0;
        bool held = false;
    };
    std::array<ShadowCascade, 3> cascades{};
    bool cascadesOn = false;
    std::vector<uint8_t> casterBits;
    std::array<uint32_t, 3> casterCounts{};
    // For each cascade, the near buckets of trees (bit b bucket b: to once, twice and four
    // times the near trees' reach from the eye) whose trees may cast into its slice.
    std::array<uint8_t, 3> treesCast{};
    HeldCascade heldFar;
    std::array<uint64_t, 3> cascadeGenerations{}; // of the three pictures
    uint64_t cascadePictures = 0;                 // hands out the generations
    uint64_t heldCascadeFrames = 0;
    struct NearCascade {
        uint64_t key = 0;
        uint32_t age = 0;
    };
    std::array<NearCascade, 2> nearCascadeKeys{};
    std::array<HeldCascade, 2> heldNear{};
    uint64_t keptNearCascades = 0; // near cascades' frames kept from an earlier one
    uint64_t cascadeFrames = 0;
    // Why the far cascade was drawn again: first, ground, city, age, sun, moved, turned,
    // settings or view.
    std::array<uint64_t, 8> redrawReasons{};
    float lastHeldAngle = 0; // degrees
    float lastHeldDistance = 0;
    // The city's frame.
    CityConstants cityConstants{};
    std::vector<CityCellDraw> cityDraws;
    std::array<CityDrawGroup, kCityGroups> cityGroups{};
    uint32_t cityCellsCulled = 0;
    // The buildings and cars of the cells in view left out this frame: out of view, under a
    // pixel, behind the ground (CityBuildingForm's first three).
    std::array<uint32_t, 3> cityBuildingsLeft{};
    std::array<uint32_t, 3> cityCarsLeft{};
    // Of the buildings and structure chunks that may cast into each cascade, those left out of
    // its lists as spanning no texel's centre of its map.
    std::array<uint32_t, 3> cascadeBuildingsUnspanned{};
    std::array<uint32_t, 3> cascadeChunksUnspanned{};
    std::array<std::vector<IndexRange>, kStructureLists> structureRanges;

    // Rectangles that may hold buildings: eight floats of header (the first the count), then
    // eight floats a rectangle of which the first four are x0, z0, x1, z1 (world units).
    std::vector<float> buildingRectangles;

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

// Takes the frame's first stated projection into the stage; later ones do nothing.
void takeFrameCamera(TerrainStage& stage, const GroundProjection& projection);

} // namespace qv
