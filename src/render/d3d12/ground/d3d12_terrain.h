#pragma once
// The ground renderer of the Direct3D 12 backend: the advanced ground's slots and device
// objects (patch meshes, the shadow cascades' map), the per-frame arrays staged once a
// console frame, and the named passes of a ground frame (near, far and the cascades), each
// run through the counted-pass wrapper that, on a frame the `renderer info pipeline` ask
// armed, brackets it with pipeline-statistics, occlusion and timestamp queries and then
// tests every patch alone against the finished depth.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_city.h"
#include "render/d3d12/ground/d3d12_ground_frame.h"
#include "render/d3d12/ground/d3d12_ground_parts.h"
#include "render/d3d12/ground/d3d12_haze_grid.h"
#include "render/d3d12/ground/d3d12_sea_counts.h"
#include "render/d3d12/ground/d3d12_stand_capture.h"
#include "render/d3d12/ground/d3d12_wave_cascades.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/pass_prep/ground_pass.h"
#include "render/pass_prep/water_wave_frame.h"
#include "world/ground/ground_points.h"
#include "world/ground/terrain_constants.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
class GroundDump;
class TerrainStage;
struct D3D12DrawState;
struct D3D12ForestObjects;
struct GroundPatchRecord;
struct PatchChoiceFrame;
struct RendererOptions;
struct WorldPrograms;

// The 88-byte pipeline statistics record, as the counted passes read it back.
struct PassStatistics {
    uint64_t vertices = 0, primitives = 0, vsRuns = 0, gsRuns = 0, gsPrimitives = 0, clipperRuns = 0,
             clipperPrimitives = 0, psRuns = 0, hsRuns = 0, dsRuns = 0, csRuns = 0;
};
static_assert(sizeof(PassStatistics) == 88, "a statistics record is 88 bytes");

// What one patch tested alone into the finished depth showed.
struct PatchTest {
    uint32_t triangles = 0;
    float distance = 0;
    uint8_t ring = 0; // 0 near, 1 far
};

// The counted frame's table, from the read-back values: a pass's statistics, its samples
// and its two ticks, then the patch tests with their samples.
std::string groundStatisticsTable(uint64_t frame, const std::vector<std::string>& names,
                                  const std::vector<PassStatistics>& statistics,
                                  const std::vector<uint64_t>& passSamples, const std::vector<uint64_t>& ticks,
                                  uint64_t frequency, const std::vector<PatchTest>& patches,
                                  const std::vector<uint64_t>& patchSamples, uint32_t patchCount);

// The size class of a patch's grid: the smallest j with 2^j at least its size, at most 6.
uint32_t patchSizeClass(uint32_t gridSize);

// The patch meshes' vertices: a corner of the unit square and the skirt's weight.
D3D12InputLayout patchInputLayout();

// The TerrainRt block as staged (2304 bytes: trModels, 127 spheres, trReflect, trSea, then
// zeros): the main view's models with their flag words and spheres when it has their
// structure, its world's reach and limits when it has the world's with a reach, and the
// sea's reflections' reach and centre when it has their map with a reach; zeros otherwise.
constexpr size_t kGroundRayFloats = 576;
std::array<float, kGroundRayFloats> groundRayBlock(const GroundFrame& frame, bool mainView, float rayLimit);

class D3D12Terrain {
public:
    D3D12Terrain() = default;
    D3D12Terrain(const D3D12Terrain&) = delete;
    D3D12Terrain& operator=(const D3D12Terrain&) = delete;
    ~D3D12Terrain();

    static constexpr uint32_t kCountedPasses = 48;
    static constexpr uint32_t kPatchTests = 16384;
    static constexpr uint32_t kPatchLevels = 7;
    static constexpr uint32_t kCascadeSide = 2048; // the side made first
    // The Terrain block, which carries the camera's rows, and the per-draw block.
    static constexpr uint32_t kTerrainSlot = 4;
    static constexpr uint32_t kPassSlot = 5;
    static constexpr uint32_t kWaterSlot = 7;

    // The patch meshes and the cascades' map; false with the refusal's sentence.
    [[nodiscard]] bool createDeviceObjects(D3D12Gpu& gpu, std::string& error);
    // The shadow cascades' map of three slices at the side given, with a depth view a slice.
    [[nodiscard]] bool makeCascades(D3D12Gpu& gpu, uint32_t side, std::string& error);

    // The stage's built ground into the slots, the stand capture started again for it; the
    // ground is on the device once every part was made. False with the refused part's
    // message, kept in lastUpload().reason; the sizes and the timing line keep the last success's.
    [[nodiscard]] bool uploadParts(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& state,
                                   D3D12MipChain& chain, const TerrainStage& stage, std::string& error);
    // The last upload's refusal (empty after a success), the last successful upload's
    // timing, sizes and page count, and the look's pictures (how many roles, how large;
    // empty without them).
    struct UploadRecord {
        std::string reason;
        std::string line;
        uint32_t groundWidth = 0, groundHeight = 0, colourWidth = 0, colourHeight = 0, pageCount = 0;
        std::string lookText;
    };
    const UploadRecord& lastUpload() const { return upload_; }

    // Before each ground draw (the main view and every cascade): the Frame, Terrain, Water,
    // CanopyCapture, City and TerrainRt blocks, the samplers s0 to s8 and the ground's
    // textures. A cascade pass binds no shadow map, no mip bias and no ray inputs; without
    // a device layer no sampler is biased.
    void bindGroundConstants(D3D12DrawState& state, const GroundFrame& frame, bool cascadePass, D3D12Gpu* gpu);
    // Once a frame number before the ground's first pass: the bindings saved, the ground's
    // frame-start bindings made and the bindings put back; the forest's counts are cleared,
    // counted and read back by its cull. Nothing the second time for a frame, nor while the
    // ground is not on the device and was not drawn within the last two frames.
    void beginFrame(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    // The Water block as last bound, as the CPU holds it, and the frame serial the ground
    // started last (all ones for none).
    const WaterBlock& waterCopy() const { return waterCopy_; }
    uint64_t frameStarted() const { return frameStarted_; }

    // Once a frame from the frame step: whenever the ground's upload count or the stage's
    // standing of its structures changed, the buildings' two buffers made again with the
    // structures appended and the structures' materials (t77, t78) uploaded; a refusal is
    // kept in buildings().structuresReason and leaves the buildings without them.
    void uploadStructures(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& state, D3D12MipChain& chain,
                          const TerrainStage& stage);
    // The buildings' buffers and the structures appended to them: the key they were made
    // for, the structures' refusal, their materials, the building records and their
    // vertices; then the ground points (the buildings in view and the standing structures'
    // levels), the rows they were staged from and the buildings pass's instances.
    struct Buildings {
        uint64_t structuresKey = 0;
        std::string structuresReason;
        D3D12Texture structTextures;  // tStructTex: the materials' pictures, two layers a material
        D3D12Texture structMaterials; // tStructMat: a 16-byte lane a material
        uint32_t count = 0;           // the 48-byte building records in "bVb"
        uint32_t vertexCount = 0;     // the vertices drawn for each building instance
        // The kind of the structures' first range in "bKind" (from 1), 0 while the buffers hold none.
        uint32_t structureKindsFrom = 0;
        GroundPoints points;
        std::vector<std::array<uint8_t, 16>> pointRows;
        D3D12Texture list;
        uint32_t instances = 0;
    };
    const Buildings& buildings() const { return buildings_; }
    // The structures' materials' lanes, to be read back.
    D3D12Texture& structureMaterials() { return buildings_.structMaterials; }

    // The pass bodies' counts of the last frame that drew the ground, its cascades' draws apart.
    struct FrameCounts {
        uint64_t failedDraws = 0;
        uint64_t colourGroups = 0, depthGroups = 0, maskGroups = 0;
        uint64_t buildingPasses = 0;
        // The patches' shading: holeless groups, beyond groups drawn in colour, groups drawn
        // without made ground, bare ground or water, and whether the frame drew without the
        // city's ground.
        uint64_t holelessGroups = 0, beyondGroups = 0;
        uint64_t noMadeGroups = 0, noBareGroups = 0, noWaterGroups = 0;
        bool withoutCity = false;
        // The near colour pass left out the faces turning the ground's underside to the eye.
        bool undersideLeftOut = false;
        // The near colour pass's patches, and those of them drawn without their skirts (no
        // side hanging one); the patches it drew as pieces, those pieces, and the pieces left
        // out as wholly out of view.
        uint64_t nearPatches = 0, skirtlessPatches = 0;
        uint64_t piecedPatches = 0, pieces = 0, piecesLeftOut = 0;
        uint64_t foliageColour = 0, foliageMask = 0;
        uint64_t cityDepthDraws = 0;
        uint64_t failedDispatches = 0;
        // The main colour pass's far rows drawn from the list of the far cards that may show.
        uint64_t farListedRows = 0;
    };
    // What the ground counted over its life: the frames and cascades drawn, the frames stepped
    // whose picture drew no ground (their batches held no ground marker: only their frame step
    // and cascades ran), the frames stepped whose patches held no water (their waves were not
    // transformed), the forest's culls, the frames whose main view's ground took the models'
    // structure for their shadow, how often the world's structure changed (and was then used),
    // the frames that asked for the sea's reflections by ray; and the last frame's pass counts.
    struct Counts {
        uint64_t framesDrawn = 0, cascadesDrawn = 0, framesNotDrawn = 0;
        uint64_t wavesWithoutWater = 0;
        uint64_t forestCulls = 0;
        uint64_t modelShadowFrames = 0;
        uint64_t worldChanges = 0, worldChangesUsed = 0;
        SeaReflectionCounts seaReflections;
        FrameCounts frame;
    };
    const Counts& counts() const { return counts_; }

    // The main view's ground: false (nothing drawn) unless the device objects are made
    // and the ground is on the device.
    bool drawGround(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    // The three cascades whose content changed, each cleared and drawn in four passes.
    void drawShadowCascades(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    // Once a frame before the ground's passes: the ground's per-frame data brought up to
    // date in its order (the structures, the per-frame arrays that read their key, the frame
    // start, the stands captured by the frame's own step, the water's waves); nothing unless
    // the device objects are made and the ground is on the device.
    void frameStep(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines, D3D12MipChain& chain,
                   const GroundFrame& frame, const RendererOptions& options,
                   const std::function<void()>& captureStands);
    // Once a frame serial, from the frame start: the forest's cells culled into the buckets
    // of trees and the forest draws' arguments made from their counts; nothing without the
    // forest's objects or its programs.
    void runStatisticsPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    // Once a frame serial, from the frame start, while the rays wished the forest within the
    // last two serials and the stage places trees: the forest by ray over the ground's
    // frame-start bindings, with the models' spheres of the wish.
    void stepForestRt(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const DrawBindings& groundStart);
    // The cull's counts last read back handed to the stage for its report; nothing before a
    // cull's counts were read.
    void noteTreeCounts(TerrainStage& stage) const;
    // The per-frame arrays, once per frame serial.
    void uploadFrameArrays(D3D12Gpu& gpu, const GroundFrame& frame);
    // The city's per-frame data: the stage's City block copied, and its cell draws written
    // into the city's cell buffer (made again with a quarter to spare, at least 4096 bytes,
    // when too small) with their host copy kept; nothing more without draws, and a refused
    // buffer leaves the cells not uploaded.
    void uploadStageBlock(D3D12Gpu& gpu, const TerrainStage& stage);
    // The city's tables the placement and ground programs read: t61, t62, t64, t65, t66 and
    // t69 to t73, the city's slots 1, 2, 4, 5, 6 and 9 to 13.
    void bindCityTables(D3D12DrawState& state) const;
    // With the device objects: the city's index lists and programs; a refusal switches off
    // only the city.
    void createCityIndexLists(D3D12Gpu& gpu);
    // Whether the stage may draw its city: the ground on the device, the city's programs and
    // its uploaded parts, or why not.
    void checkCityReady(TerrainStage& stage);
    // A city pass (see D3D12City::draw), its stencil selector the pass's (-1 none): the
    // coarse shading rate for a colour pass outside equal depth, then the city's parts.
    bool drawCity(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass);
    // The ground's statistics buffer (the arena's table of groups when it is filled by
    // identity) holds at least `entries` of 32 bytes: made with a
    // quarter to spare (at least 1024) when it is smaller, and kept when it is not. False for
    // none, or when the device refuses, which keeps the old buffer.
    [[nodiscard]] bool ensureStatsBuffer(D3D12Gpu& gpu, uint32_t entries);
    const D3D12Texture& statsBuffer() const { return statsBuffer_; }
    uint32_t statsCapacity() const { return statsCapacity_; }
    // Empties the ground's texture slots 4 to 48 and 54 to 82.
    static void unbindGround(D3D12DrawState& state);

    // `renderer info terraindump DIR` and `hazedump DIR`: every texture, buffer, CPU list and
    // block of the ground read back into DIR/NAME.bin, listed a line each; the haze grid's
    // alone with `hazeOnly`. The dump never fails: a resource that cannot be read says so
    // in its line.
    std::string dumpResources(D3D12Gpu& gpu, const std::string& folder, bool hazeOnly);

    // `renderer info pipeline`: arms the next ground frame, or gives the counted frame's
    // table once the GPU is past it.
    void askPipelineStatistics(std::string& out, D3D12Gpu& gpu);
    // The main report's paragraph on the advanced ground, given why the ground is not drawn
    // (empty when it is), what became of the forest's CPU assets and how often the cells the
    // title rewrote were put up into the ground's maps.
    std::string groundReport(const RendererOptions& options, const std::string& note, double lastUploadMs,
                             const std::string& assetsText, const GroundPatchRecord& rewritten) const;
    // Its line on the near forest by ray, once the forest by ray has run.
    std::string nearForestLine() const;

    // Fills the haze grid once a frame serial with the frame's view block (b0) and
    // atmosphere (b3, t4-t6 and t50-t53) as bound, and the ground's block of the record;
    // made on first need, not asked again once refused.
    void makeHazeGrid(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    D3D12HazeGrid& haze() { return haze_; }
    const D3D12HazeGrid& haze() const { return haze_; }

    // Whether the device objects are made, whether the ground is on the device (an upload
    // succeeded) and how many uploads were made.
    bool deviceObjectsMade() const { return deviceObjectsMade_; }
    bool onDevice() const { return onDevice_; }
    uint64_t uploads() const { return uploads_; }

    // The ground's programs and the patch input layout's id, handed in before the device
    // objects are made; the forest's objects once they are made (none: the forest is not drawn).
    void usePrograms(const WorldPrograms* programs, uint32_t patchLayout);
    const WorldPrograms* programs() const { return programs_; }
    uint32_t patchLayout() const { return patchLayout_; }
    void useForest(D3D12ForestObjects* forest) { forest_ = forest; }
    D3D12ForestObjects* forest() const { return forest_; }
    // The anisotropy of the ground's wrapping and clamping samplers, the trees' leaves' among them.
    static constexpr uint32_t samplerAnisotropy = 8;

    // The ground's parts by slot, the city's parts (made again with every ground upload),
    // the forest's stands as the built ground divides them and their capture.
    std::array<D3D12Texture, kGroundSlots>& slots() { return slots_; }
    const std::array<D3D12Texture, kGroundSlots>& slots() const { return slots_; }
    D3D12City& city() { return city_; }
    const D3D12City& city() const { return city_; }
    const StandGround& standGround() const { return standGround_; }
    StandCapture& stands() { return stands_; }
    const StandCapture& stands() const { return stands_; }

    // The world's four ray-tracing structures with their worker, the forest's rays, the near
    // trees' arena the forest's top level is made from and the forest's tree walked in software.
    D3D12WorldRtParts& worldRt() { return worldRt_; }
    const D3D12WorldRtParts& worldRt() const { return worldRt_; }
    D3D12ForestRt& forestRt() { return forestRt_; }
    const D3D12ForestRt& forestRt() const { return forestRt_; }
    D3D12ForestByRay& forestByRay() { return forestByRay_; }
    const D3D12ForestByRay& forestByRay() const { return forestByRay_; }
    D3D12SoftForest& softForest() { return softForest_; }
    // The forest's rays of a console frame: the frame's model spheres (about the eye, y down)
    // asked of the next ground frame's forest by ray; then, walked in software, the tree of
    // the arena's trees read back built or taken, else (once a frame serial) the trees'
    // levels, their micromaps and the forest's top level over the instances made from the
    // arena. True while the forest's rays are on; why not is forestRayReason().
    [[nodiscard]] bool forestRayFrame(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame,
                                      const std::array<double, 3>& eye);
    const std::string& forestRayReason() const { return forestRayReason_; }
    // Whether the last frame's rays met the forest (its top level or its walked tree).
    void noteForestTraced(bool traced) { forestTraced_ = traced; }

    // The terrain's plain rasterizer description: solid, both faces, clipped by depth.
    static D3D12_RASTERIZER_DESC plainRaster();
    // The cascades' rasterizer (depth bias 2, slope-scaled 1.5) and the unclipped one
    // (depth clip off); the depth record (test and writes, less or equal, stencil off); the
    // coverage blend (alpha to coverage, independent targets, no blending) and the same
    // with nothing written to targets 0 and 1; the shadow comparison sampler (linear,
    // border 1, less or equal) and the wrapping and clamping ones (anisotropic 8), made
    // with the device objects.
    struct FixedRecords {
        D3D12_RASTERIZER_DESC shadowRaster{};
        D3D12_RASTERIZER_DESC unclippedRaster{};
        D3D12_DEPTH_STENCIL_DESC depthRecord{};
        D3D12_BLEND_DESC coverageBlend{};
        D3D12_BLEND_DESC coverageNoColour{};
        uint32_t shadowSampler = 0;
        uint32_t wrapSampler = 0;
        uint32_t clampSampler = 0;
    };
    const FixedRecords& records() const { return records_; }

    struct PatchMesh {
        D3D12Texture vertices; // 12-byte vertices
        D3D12Texture indices;  // 32-bit
        uint32_t indexCount = 0;
        uint32_t gridIndexCount = 0; // the grid's, ahead of the skirts'
        D3D12_VERTEX_BUFFER_VIEW vertexView{};
        D3D12_INDEX_BUFFER_VIEW indexView{};
    };
    // The patch meshes by level and by the doublings from a height node to a quad (those past
    // the level unmade), the cascades' map (3 slices of 32-bit depth at the side the
    // frame's options give), the frame serial the per-frame arrays were staged for, the
    // water's wave field and the cascades it runs this frame.
    using PatchMeshes = std::array<std::array<PatchMesh, kPatchLevels>, kPatchLevels>;
    const PatchMeshes& patchMeshes() const { return patchMeshes_; }
    D3D12Texture& cascades() { return cascades_; }
    const D3D12Texture& cascades() const { return cascades_; }
    uint64_t arraysSerial() const { return arraysSerial_; }
    D3D12WaveSpectrum& waves() { return waves_; }
    const D3D12WaveSpectrum& waves() const { return waves_; }
    const WaterWaveFrame& waterWaves() const { return waterWaves_; }
    // The forest's cells the last cull ran over; whether the arena was filled by identity
    // this frame (counted, its groups' places scanned, then written), and why not when it
    // was asked and was not.
    struct ForestCull {
        uint32_t cells = 0;
        bool arenaByIdentity = false;
        std::string arenaReason;
        // Whether the cull tested the far bucket's cards against one another for the view
        // (its viewport and scissor), and why not where it did not.
        bool farCardsTested = false;
        uint64_t farCardsSerial = UINT64_MAX;
        std::string farCardsReason;
        D3D12_VIEWPORT farViewport{};
        D3D12_RECT farScissor{};
    };
    const ForestCull& forestCull() const { return forestCull_; }

    // The counted frame: whether the next is armed, whether the last is done, the passes it
    // counted by name, its frame serial and the patch tests the device refused.
    struct CountedFrame {
        bool armed = false;
        bool done = false;
        std::vector<std::string> names;
        uint64_t serial = 0;
        uint64_t failedPatchTests = 0;
    };
    const CountedFrame& countedFrame() const { return counted_; }

private:
    friend struct D3D12TerrainProbe;
    bool deviceObjectsMade_ = false;
    bool onDevice_ = false;
    uint64_t uploads_ = 0;
    // The 128-byte counts (kept, in range, placed, in view by bucket) of a cull the GPU has
    // finished, read two culls later.
    std::array<uint32_t, 32> forestCounts{};
    bool forestCountsRead = false;
    // The counted frame's queries and their read-backs.
    D3D12PassQueries queries;
    Counts counts_;
    UploadRecord upload_;
    // The blocks as last bound, as the CPU holds them.
    WaterBlock waterCopy_{};
    TerrainConstants terrainCopy{};
    std::array<float, 12> frameCopy{};
    std::array<uint32_t, 64> foliageArgs{}; // b6
    // The ground's ray-traced distance limit.
    float rayLimit = 3.0e38f;
    uint64_t modelShadowSerial = UINT64_MAX;
    uint64_t frameStarted_ = UINT64_MAX;
    // The serials of the two frames the ground started before the one started last (all
    // ones for none): the frames drawn between them may skip many serials.
    std::array<uint64_t, 2> startedBefore{UINT64_MAX, UINT64_MAX};
    uint64_t frameDrawn = UINT64_MAX;
    Buildings buildings_;
    D3D12Texture statsBuffer_;
    uint32_t statsCapacity_ = 0;
    D3D12HazeGrid haze_;
    D3D12_RASTERIZER_DESC raster = plainRaster();
    FixedRecords records_;
    PatchMeshes patchMeshes_;
    D3D12Texture cascades_;
    D3D12Texture noWater; // one dry texel for a ground without water
    std::array<uint32_t, 3> cascadeViews{};
    std::array<uint64_t, 3> cascadeKeys{};
    // The per-frame arrays, and the rows they were staged from.
    uint64_t arraysSerial_ = UINT64_MAX;
    std::vector<std::array<uint8_t, 16>> patchRows;
    std::vector<std::array<uint8_t, 16>> nearForestRows;
    D3D12Texture patchArray;
    uint32_t patchCount = 0;
    D3D12Texture nearForest;
    uint32_t nearForestCount = 0;
    bool nearForestStaged = false;
    uint64_t steppedSerial = UINT64_MAX;
    D3D12WaveSpectrum waves_;
    WaterWaveFrame waterWaves_;
    uint64_t culledSerial = UINT64_MAX; // the forest's last cull
    ForestCull forestCull_;
    CountedFrame counted_;
    // The counted frame's: whether its passes are being counted and how deep, the
    // submission it ended with, the patches listed and tested alone, and its table.
    bool counting = false;
    uint32_t nesting = 0;
    uint64_t countedSubmission = 0;
    uint32_t patchesListed = 0;
    std::vector<PatchTest> patchTests;
    std::string report;
    const WorldPrograms* programs_ = nullptr;
    D3D12ForestObjects* forest_ = nullptr;
    uint32_t patchLayout_ = 0;
    std::array<D3D12Texture, kGroundSlots> slots_;
    D3D12City city_;
    StandGround standGround_;
    StandCapture stands_;
    D3D12WorldRtParts worldRt_;
    D3D12ForestRt forestRt_;
    D3D12ForestByRay forestByRay_;
    // The rays' last wish of the forest: its frame serial (none yet: all ones).
    struct ForestRayAsk {
        uint64_t serial = UINT64_MAX;
        std::vector<std::array<float, 4>> spheres;
        bool software = false;
    } forestRayAsk_;
    std::string forestRayReason_;
    // The forest's top level is made once a frame serial: the serial it was last made for
    // (none yet: all ones) and whether it was.
    struct ForestRayBuilt {
        uint64_t serial = UINT64_MAX;
        bool on = false;
    } forestRayBuilt_;
    D3D12SoftForest softForest_;
    bool forestTraced_ = false;

    void makeFixedRecords();
    // The wave field's cascades: their amplitudes, scratch, three maps and block each.
    void dumpWater(GroundDump& dump);
    using PassBody = std::function<void()>;
    // Opens the pass's debug event, counts it on a counted frame, runs it.
    void countedPass(D3D12Gpu& gpu, const char* name, const PassBody& body);
    void startCounting(D3D12Gpu& gpu, const GroundFrame& frame);
    // The patches alone into the finished depth, and the queries resolved.
    void testPatches(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    std::string readStatistics();

    // What the ground's passes read (the textures bound for them, the haze grid, the forest's
    // culled trees and their draw arguments) moved into its reading state in one group before
    // their first draw: moved at its own pass's first draw instead, each ends the rendering the
    // passes into the same targets share. `before` is the state's textures as they were before
    // the ground bound its own: a slot left as it was may name a texture another pass has since
    // released, so only the slots the ground bound are read; a texture left bound from before
    // is moved, as ever, by the draw that reads it.
    using BoundTextures = std::array<D3D12Texture*, D3D12Program::textureSlots>;
    void readyPassReads(D3D12Gpu& gpu, D3D12DrawState& state, const BoundTextures& before);
    static BoundTextures boundTextures(const D3D12DrawState& state);
    void drawNearPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    void drawFarPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    // The three bodies of the ground's passes, each drawing the pass described.
    void drawPatches(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass);
    // What the frame offers the patches' shading choice.
    PatchChoiceFrame patchChoiceFrame(const D3D12DrawState& state, const GroundFrame& frame) const;
    void drawBuildings(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass);
    // The forest's rows of the pass's set (set 0 the ten rows of the main view, set 1 and
    // the cascades the six far rows), each skipped while the forest's last count of its
    // kind read back is 0.
    void drawFoliage(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass);
    // Once a frame serial, as the ground's draw begins: the far bucket's culled cards that some
    // nearer far card surely covers at every pixel centre of the view they may reach are left
    // out of a list the main colour pass's far rows draw from (words 24 and 25 of the counts:
    // the cards listed and tested); nothing, with the reason kept, where the view cannot be
    // judged so.
    void testFarCards(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame);
    [[nodiscard]] bool farCardsTestable(const GroundFrame& frame, std::string& reason) const;
    // The argument row a main colour pass's foliage row draws from: the far rows' listed
    // draws where this frame's cull tested the far cards for the viewport, scissor and
    // single-sampled depth test the pass draws with.
    uint32_t farRowArguments(uint32_t row, const D3D12DrawState& state) const;
    // Whether the forest's counts read back leave a row of this kind any trees; true until
    // the first counts are read.
    bool foliageRowHasTrees(uint32_t kind) const;
    // The colour pass's program of a foliage row's part; `general` where none was made.
    const D3D12Program* partProgram(uint32_t level, uint32_t row, const D3D12Program* general) const;
    // The forest's objects at their registers.
    void bindForest(D3D12DrawState& state);
    void passBlock(D3D12Gpu& gpu, D3D12DrawState& state, const std::array<float, 16>& block);
    void putViewBack(D3D12DrawState& state, const GroundFrame& frame);
    // The ground's slots at their registers, the patch array and the water's block.
    void bindGround(D3D12DrawState& state, const GroundFrame& frame);

    void readBackStats(D3D12Gpu& gpu);

    struct CountCopy {
        uint64_t fence = 0;
        bool pending = false;
    };
    std::array<CountCopy, 3> countCopies_{};
    uint32_t countCopy_ = 0;
    D3D12Gpu* gpu_ = nullptr; // the layer the cascades' views came from
    const D3D12Texture* lastWorld_ = nullptr;
    bool equalDepth_ = false;
    bool maskFlag_ = false;
    // The near colour pass's foliage stamps the mask bit itself while it tests depth equal to
    // its own depth pass (`maskStamp_`, the mask's record to stamp with); the main rows it
    // stamped (bits by the row's place) are left out of the mask pass, which would draw the
    // same trees again to touch the same pixels.
    const D3D12_DEPTH_STENCIL_DESC* maskStamp_ = nullptr;
    uint32_t stampedRows_ = 0;
    // The frame's `aroundNearForest` was called about the pass that laid the near trees' depth.
    bool nearForestKept_ = false;
    // While the near trees' depth is laid first and their colour drawn over it: the far
    // bucket's cards are left out of the depth pass and draw their colour with the view's
    // own depth test, laying their depth as they go.
    bool farTreesInColour_ = false;
    // With it, where the frame lays the trees' depth in their colour pass: every row, with no
    // depth pass of the trees at all.
    bool allTreesInColour_ = false;
    // The near patches stamp it the same way in their colour pass after their depth pass,
    // and their mask pass then draws nothing.
    bool patchesStamped_ = false;
    // The device layer while this frame's ground is shaded by the rate image, else none.
    D3D12Gpu* rateHolder_ = nullptr;
    // The second shading-rate combiner: the rate image's rate for a pass that may be shaded
    // coarsely (on), else the pass's own 1x1; nothing while no rate image is in force, as
    // when the ground's variable-rate shading is off.
    void useShadingRateImage(bool on) const;
    // A GPU probe of a pass body while probes are on (they stop at the frame's 128).
    static void passProbe(const GroundFrame& frame, const GroundPass& pass, const char* word, int level);
};

} // namespace qv
