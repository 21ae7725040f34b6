#pragma once
// The advanced world's ground on the Direct3D 11 device: the world programs compiled on the
// shader batch and the fixed objects made with them, the forest's resources, the built
// ground's and the city's uploads, the water's wave spectrum and the tile set, with the
// verbs that make, upload and draw them (d3d11_world_programs, d3d11_forest,
// d3d11_ground_upload, d3d11_wave_cascades, d3d11_tile_set, d3d11_world_passes ... in
// d3d11/ground). The renderer's hub holds one ground and hands each verb a face of what it
// reaches: the device, the frame's scene, the options, the gpu timing (d3d11_ground_face.h).

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"
#include "render/d3d11/ground/d3d11_ground_face.h"
#include "render/pass_prep/city_upload.h"
#include "render/pass_prep/ground_pass.h"
#include "render/pass_prep/stand_layout.h"
#include "render/pass_prep/tree_assets_slot.h"
#include "render/shaders/d3d11_shader_batch.h"
#include "world/ground/water_waves.h"
#include "world/trees/tree_buckets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct RendererOptions;
class TerrainStage;
struct TileGround;

// The world programs of kind 6 that are made, in the order the main set, the city, the
// canopy and the forest arena look them up.
enum class WorldProgram : uint8_t {
    VsPatch,
    VsBuilding,
    PsPatch,
    PsPatchShadow,
    PsBuilding,
    PsBuildingShadow,
    PsPatchStencil,
    PsBuildingStencil,
    VsFoliage,
    PsFoliage,
    PsFoliageFar,
    PsFoliageDepth,
    PsFoliageShadow,
    PsFoliageStencil,
    CsFoliageCull,
    CsFoliageArgs,
    VsCity,
    PsCity,
    VsStruct,
    PsStruct,
    VsCar,
    PsCar,
    VsCanopyCapture,
    PsCanopyCapture,
    PsCanopyCaptureShadow,
    VsCanopyPack,
    PsCanopyPack,
    CsFoliageScan,
    CsFoliageCount,
    CsFoliageWrite,
    Count
};

// One of the sixteen indirect forest draws: the cull's bucket, the tree mesh (its level of
// detail) and the mesh's part (0 wood, 1 leaf cards).
struct ForestSubset {
    uint32_t bucket, mesh, part;
};
inline constexpr std::array<ForestSubset, 16> kForestSubsets{{{0, 0, 0},
                                                              {0, 0, 1},
                                                              {1, 2, 0},
                                                              {1, 2, 1},
                                                              {2, 2, 0},
                                                              {2, 2, 1},
                                                              {0, 1, 0},
                                                              {0, 1, 1},
                                                              {0, 3, 0},
                                                              {0, 3, 1},
                                                              {1, 3, 0},
                                                              {1, 3, 1},
                                                              {3, 3, 0},
                                                              {3, 3, 1},
                                                              {2, 3, 0},
                                                              {2, 3, 1}}};
// The world group's compile workers: a quarter of the hardware threads, one to four.
uint32_t worldBatchThreads(uint32_t hardwareThreads);

// The culled trees' slots, all four buckets' (world/trees/tree_buckets.h).
inline constexpr uint32_t kCulledTrees = treeBucketBase(4);

// Per tree mesh (a column each): the first vertex of its model 0, vertices a model, the
// wood's and the leaf cards' index counts, where the twigs begin, the whole index count,
// the cards a model as a float's bits (at least 1), and (768, models, vertices, 0).
using ForestMeshTable = std::array<std::array<uint32_t, 4>, 8>;
ForestMeshTable forestMeshTable(const TreeAssets& assets);
// The FoliageArgs rows, one per subset: (bucket, index count, first index, 0, the count drawn
// where the bucket's twigs are too thin to show, 0, 0, 0); the leaf cards start after the
// wood. The shadow cascades draw the near wood, whose twigs they keep, so the second count is
// the first.
std::array<std::array<uint32_t, 8>, 16> foliageArgTemplates(const ForestMeshTable& table);

// The console's 15-bit colours as RGBA bytes: five bits a channel times 8, bit 15 opaque.
std::vector<uint8_t> paletteBytes(const std::vector<uint16_t>& colours);

// An immutable buffer of the 16-bit indices (an odd byte count cut to even); the count is
// given even when the device refused the buffer.
uint32_t makeIndexBuffer16(plat::gfx::D3d11Device& device, const std::vector<uint16_t>& indices,
                           plat::gfx::Ref<plat::gfx::D3d11Buffer>& out);
// A one-level 2D texture bound for reading (immutable unless the usage says otherwise) and
// its view; what the outs held is let go first.
[[nodiscard]] bool createGroundTexture(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height,
                                       plat::gfx::Format format, const void* pixels, uint32_t rowPitch,
                                       plat::gfx::Ref<plat::gfx::D3d11Texture2D>& texture,
                                       plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view,
                                       plat::gfx::D3d11Usage usage = plat::gfx::D3d11Usage::Immutable);

// A texture of `slices` slices with its whole chain of levels, drawn into and read, and
// (when asked) its default view; what the outs held is let go first.
[[nodiscard]] bool makeChainedTexture(plat::gfx::D3d11Device& device, uint32_t width, uint32_t height, uint32_t slices,
                                      plat::gfx::Format format, plat::gfx::Ref<plat::gfx::D3d11Texture2D>& texture,
                                      plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>* view);
// The anisotropic sampler of eight, every axis addressed alike; null when refused.
plat::gfx::Ref<plat::gfx::D3d11SamplerState> anisotropicSampler(plat::gfx::D3d11Device& device,
                                                                plat::gfx::D3d11Address address);

// The ground's device objects, uploads and pass state, which only the ground's verbs reach: the
// ground holds it as a private base, so its verbs name the fields as their own.
struct D3D11GroundState {
    template <class T>
    using Ref = plat::gfx::Ref<T>;
    using Srv = plat::gfx::D3d11ShaderResourceView;
    using Uav = plat::gfx::D3d11UnorderedAccessView;

    // The programs and the objects made with them.
    D3D11ShaderBatch batch;
    std::array<Ref<plat::gfx::D3d11Shader>, size_t(WorldProgram::Count)> programs;
    Ref<plat::gfx::D3d11InputLayout> terrainLayout;
    Ref<plat::gfx::D3d11Buffer> terrainBlock, passBlock;
    std::array<uint32_t, 3> cityIndexCounts{};
    struct PatchMesh {
        Ref<plat::gfx::D3d11Buffer> vertices, indices;
        uint32_t indexCount = 0;
    };
    std::array<PatchMesh, 7> patchMeshes;
    Ref<plat::gfx::D3d11Texture2D> cascades;
    std::array<Ref<plat::gfx::D3d11DepthStencilView>, 3> cascadeTargets;
    Ref<Srv> cascadeRead;
    std::array<uint64_t, 3> cascadeKeys{};
    Ref<plat::gfx::D3d11SamplerState> shadowSampler;
    // Depth clip and scissor; no depth clip; the shadow's biased state.
    std::array<Ref<plat::gfx::D3d11RasterizerState>, 3> rasterizers;
    Ref<plat::gfx::D3d11DepthStencilState> cascadeDepth;
    bool programsMade = false;
    std::string error; // the world's: while set the programs are not made
    std::string cityError;

    // The forest's assets, built on a worker the first time they are asked for.
    TreeAssetsSlot trees;
    std::function<TreeAssets()> makeTrees = loadTreeAssets;
    bool treesHandedOver = false;
    ForestMeshTable meshTable{};
    std::string forestText; // what became of the assets' bakes, for the report
    Ref<plat::gfx::D3d11Buffer> fMesh, treeKind;
    std::array<Ref<plat::gfx::D3d11Buffer>, 4> treeIndices; // meshes 1 and 3 share 0's and 2's
    Ref<plat::gfx::D3d11Texture2D> leaf, bark;
    Ref<plat::gfx::D3d11Texture3D> light0;
    Ref<plat::gfx::D3d11Buffer> culled, cullCounts, arguments, foliageArgs;
    Ref<Srv> countsRead;
    Ref<Uav> argumentsWrite;

    // The built ground's resources, in the order they are made.
    struct Picture {
        Ref<plat::gfx::D3d11Texture2D> texture;
        Ref<Srv> view;
    };
    Picture heights, cover, colour, pages, palette, kinds, canopyTiles, forestMap, waterFields;
    struct List {
        Ref<plat::gfx::D3d11Buffer> buffer;
        Ref<Srv> view;
    };
    std::array<List, 2> tileTriangles, buildings, placements;
    uint32_t buildingCount = 0, secondBuildingCount = 0;
    uint32_t colourWidth = 0, colourHeight = 0, pageCount = 0;
    bool groundUploaded = false;
    uint64_t groundUploads = 0;
    double groundUploadMs = 0;
    // The stand's capture over the ground, taken again over a new ground.
    struct StandCapture {
        std::array<Picture, 2> pictures; // the packed capture, read as tCapturedSky; the second stays empty
        bool captured = false;
        uint32_t captures = 0;
        uint64_t key = 0;
        double seconds = 0;
        std::string status; // empty while all is well
    } stand;
    // The built ground's stands and the capture's inputs made from them.
    StandGround standGround;
    StandLayout standLayout;
    // The city's uploads.
    std::array<Ref<plat::gfx::D3d11Buffer>, 16> cityBuffers;
    std::array<Ref<Srv>, 16> cityViews;
    // The structures' 32-bit index list (a run of it draws a chunk) and its length.
    Ref<plat::gfx::D3d11Buffer> cityStructureIndices;
    uint32_t cityStructures = 0;
    bool cityUploaded = false;
    std::string cityUploadError;
    CityReadiness cityReadiness;

    // The water's wave spectrum: per cascade its amplitudes, the transform's scratch and the
    // slope, displacement and Jacobian fields.
    struct WaveCascadeSet {
        Ref<plat::gfx::D3d11Texture2D> amplitudes;
        Ref<Srv> amplitudesRead;
        Ref<plat::gfx::D3d11Buffer> scratch;
        Ref<Uav> scratchWrite;
        std::array<Ref<plat::gfx::D3d11Texture2D>, 3> fields;
        std::array<Ref<Uav>, 3> fieldWrites;
        std::array<Ref<Srv>, 3> fieldReads;
    };
    std::array<WaveCascadeSet, kWaveCascades> waves;
    std::array<Ref<plat::gfx::D3d11Shader>, 2> wavePrograms; // the rows, the columns with the packing
    bool spectrumBuilt = false;
    uint64_t spectrumKey = 0;
    std::string spectrumError;
    WaveField waveField;
    WaveConstants waveConstants;
    std::array<std::array<float, 12>, kWaveCascades> lastWaveBlocks{};

    // The tile set.
    std::array<Ref<plat::gfx::D3d11Shader>, 2> tilePrograms; // vsTile, psTile
    Ref<plat::gfx::D3d11Buffer> tileViewBlock;
    std::string tileError;
    Ref<plat::gfx::D3d11Buffer> tileVertices, chunkVertices, chunkIndices;
    uint64_t tileVertexCount = 0, tileIndexCount = 0, chunkVertexCount = 0, chunkIndexCount = 0;
    uint32_t tileColourLevels = 0;
    Picture tileWord;
    bool tileSetUploaded = false;
    uint64_t tileUploads = 0, tileChunkUpdates = 0;
    int64_t tileRemembered = -1; // what the tile draws keep between frames
    Ref<plat::gfx::D3d11SamplerState> tileSampler;

    // The world passes of a frame. The frame drawing sets the three flags; the passes raise
    // `depthHoldsWorld` when the scene depth holds the world.
    struct Passes {
        bool worldDrawable = false, tileGround = false, depthHoldsWorld = false;
        int32_t stencil = 0;    // the frame's stencil reference, 0 or 1
        uint32_t depthMode = 0; // 1 with modern.depth, else 0
    } passes;
    // The stage's lists as structured buffers of float4, each with its capacity in elements.
    struct DynamicList {
        Ref<plat::gfx::D3d11Buffer> buffer;
        Ref<Srv> view;
        uint32_t capacity = 0;
        uint32_t count = 0;
    };
    DynamicList patchList, buildingList, cityCells, forestCells;
    // The foliage cull: the frame counter at the last cull, the read-back ring, the path.
    uint64_t culledAt = ~0ull;
    bool stableCull = false;
    std::array<uint32_t, 17> foliageCounts{};
    bool foliageCountsValid = false;
    // The tile ground's live texels.
    Picture tileLive;
    uint64_t tileLiveGeneration = ~0ull;
};

class D3D11Ground : private D3D11GroundState {
public:
    using Face = D3D11GroundFace;

    // What the ground's passes drew: the last world frame's draws of each kind, the world and
    // tile frames drawn (and of the tile frames those at the camera pass's marker), and the
    // last tile frame's visible chunks, chunk draws, their triangles and the mask-bit draws.
    struct Counts {
        uint64_t patchDraws = 0, buildingDraws = 0, forestDraws = 0, maskedDraws = 0;
        uint64_t cityPartDraws = 0, structureDraws = 0, trafficInstances = 0, worldFrames = 0;
        uint64_t tileFrames = 0, tileMarkerFrames = 0, visibleTiles = 0;
        uint32_t tileDraws = 0, tileTriangles = 0, stencilTiles = 0;
    };
    const Counts& counts() const { return tally; }
    // The report's lines: the advanced ground's block and the tile ground's line, each with the
    // ground's own fault or else why the stage leaves the ground to the console.
    std::string terrainLines(const RendererOptions& options, const TerrainStage* stage) const;
    std::string tileLines(const TerrainStage* stage) const;
    // `renderer info terraindump DIR`: every resource of the advanced ground on the device read
    // back into the folder, a listing line each; a sentence when the ground is not on the device.
    std::string terrainDumpCommand(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context* context,
                                   const std::string& folder) const;
    // Whether the ground the options ask for can be drawn, its programs made on the way; when it
    // cannot, why: the tile set or the ground not uploaded yet, the programs compiling or the
    // forest's assets loading on a worker, or the ground's own fault.
    [[nodiscard]] bool readyToDraw(const Face& face, std::string& reason);
    // The stand's capture over the ground, as the canopy's debug answers read it.
    const StandCapture& standCapture() const { return stand; }
    // A frame begins: the last tile frame's counts are let go.
    void beginFrame() { tally.visibleTiles = tally.tileDraws = tally.tileTriangles = tally.stencilTiles = 0; }

    // The programs: the world group compiled on the batch (with the patch meshes and the
    // forest's meshes and cull buffers), the wave spectrum and the tile set's programs.
    bool createWorldPrograms(const Face& face);
    bool createWaveSpectrum(const Face& face);
    bool createTilePrograms(const Face& face);

    // The uploads: the built ground, the city (and its readiness, worked out after the
    // stage's in the built-ground mode), the tile set's mesh, the tile sampler.
    void uploadGroundResources(const Face& face);
    void uploadCityResources(const Face& face);
    void checkCityReady(const Face& face);
    void uploadTileMesh(const Face& face);
    void updateTileSampler(const Face& face);

    // The world layer of a frame: whether the world or the tile ground was drawn.
    bool drawWorldLayer(const Face& face);
    // The world passes of a frame: the world, its parts, the shadow cascades, the stage's
    // lists and the pass block, the foliage cull and the tile ground.
    bool drawWorld(const Face& face);
    void drawPatches(const Face& face, const GroundPass& pass);
    void drawBuildings(const Face& face, const GroundPass& pass);
    void drawCity(const Face& face, const GroundPass& pass);
    void drawStructures(const Face& face, const std::vector<std::array<uint32_t, 2>>& list, const GroundPass& pass);
    // Binds the forest's meshes, pictures and culled trees to the vertex and pixel stages.
    void bindForestResources(const Face& face);
    // One of the sixteen forest parts, as the pass draws it.
    void drawForestPart(const Face& face, uint32_t part, const GroundPass& pass);
    bool cityDrawable(const Face& face) const;
    void drawShadowCascades(const Face& face);
    void runWaterWaves(const Face& face, float time);
    void uploadWorldLists(const Face& face);
    void setPassConstants(const Face& face, float mode, float cascade, float flag, uint32_t base);
    void cullFoliageIfStale(const Face& face);
    // The cull's record buffer holds at least `count` records of 32 bytes: grown a quarter
    // beyond the ask (1024 the least), kept when both its new buffer and view are not made.
    [[nodiscard]] bool ensureRecordBuffer(const Face& face, uint32_t count);
    uint32_t recordCapacity() const { return recordRoom; }
    const plat::gfx::D3d11Buffer* recordBuffer() const { return records.get(); }
    void buildForestArgs(const Face& face);
    bool drawTileGround(const Face& face);
    void captureStands(const Face& face);

    // Lets every device object go, as the renderer stops: the next start makes them again. The
    // batch and a forest build still running are kept, and the assets' maker.
    void releaseDeviceObjects();

    using D3D11GroundState::Ref;
    using D3D11GroundState::Srv;
    using D3D11GroundState::Uav;

private:
    // The device tests' look at the ground's objects (tests/render/d3d11/d3d11_ground_probe.h).
    friend struct D3D11GroundProbe;

    // The steps the verbs above take: the patch meshes, the forest's meshes, cull buffers and
    // view arrays, the tile set's chunks, the near and far passes, the forest's draws, the
    // world's depth and bindings, the part block, the foliage cull and the tile draws.
    bool makePatchMesh(const Face& face, uint32_t level);
    bool createForestMeshes(const Face& face);
    bool createForestCullBuffers(const Face& face);
    bool makeForestViewArray(const Face& face, const std::vector<uint32_t>& pictures, uint32_t count,
                             plat::gfx::Format format, plat::gfx::Ref<plat::gfx::D3d11Texture2D>& texture,
                             plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view);
    void uploadTileChunks(const Face& face, const TileGround& tiles, uint64_t key);
    void drawNearPass(const Face& face);
    void drawFarPass(const Face& face);
    void drawForest(const Face& face, const GroundPass& pass);
    bool drawForestSubset(const Face& face, uint32_t subset, const GroundPass& pass);
    void setWorldDepth(const Face& face, int32_t stencil, uint32_t depthMode);
    // What a world pass binds that is its own: a block for the pixel programs' register 3, the
    // resources of registers 4 to 6 and 50 to 53, and a sampler (none: the default one).
    struct WorldPassInputs {
        plat::gfx::D3d11Buffer* block = nullptr;
        std::array<plat::gfx::D3d11ShaderResourceView*, 7> resources{};
        plat::gfx::D3d11SamplerState* sampler = nullptr;
    };
    // The atmosphere as a world pass's own inputs, its missing tables made zero texels.
    WorldPassInputs atmosphereInputs(const Face& face);
    void bindWorldResources(const Face& face, bool cascades);
    // The shared blocks (registers 4 to 8 of both stages) and samplers (2 to 4, 7 to 15) of the
    // world's pixel programs, with the pass's own inputs in their registers.
    void bindShared(const Face& face, const WorldPassInputs& pass);
    // The ground's resources in registers 4..28 as the world's programs read them, the
    // cascades' depth left out when asked.
    std::array<plat::gfx::D3d11ShaderResourceView*, 25> groundViews(const Face& face, bool withCascades);
    void setPartPassConstants(const Face& face, float mode, float cascade, float flag, std::array<uint32_t, 2> part);
    void cullFoliage(const Face& face);
    void drawTiles(const Face& face, bool marks);

    // The pass tallies counts() reads, and the state only the ground's verbs touch: the
    // city's index buffers, the forest's views and samplers, the zero lists and texels, the
    // tile set's layout and atlas, the stage lists' rows and the cull's read-back ring.
    Counts tally;
    // The built ground's pictures and lists uploaded, which uploadGroundResources times.
    void uploadBuiltGround(const Face& face);
    // A list's buffer grown to hold the count, and a dynamic buffer's bytes written.
    bool ensureStructuredBuffer(const Face& face, DynamicList& list, uint32_t count);
    void writeDynamicBuffer(const Face& face, plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t size);
    std::array<Ref<plat::gfx::D3d11Buffer>, 3> cityIndices;
    // Alpha to coverage writing both targets, or neither.
    std::array<Ref<plat::gfx::D3d11BlendState>, 2> foliageBlends;
    bool summaryPrinted = false;
    Ref<Srv> fMeshView, treeKindView;
    Ref<Srv> leafView, barkView, colourViewsRead, normalViewsRead;
    Ref<plat::gfx::D3d11SamplerState> barkSampler, canopySampler;
    Ref<Srv> light0View, light1View;
    std::array<Ref<plat::gfx::D3d11Buffer>, 3> countCopies;
    // One zero texel, read in place of the water's fields or the forest map by a ground
    // without them (no water there, no density of its own).
    Picture zeroTexel;
    // The made ground's cell marks and its track and plan bricks, which this backend does
    // not upload: one empty cell and one empty brick of each.
    Picture noMarks, noTrackBricks, noPlanBricks;
    // Zero lists the patches read where the city has no cuts, kinds, title kinds' map or cell kinds.
    List noCuts, noKinds, noKindMap, noCellKinds;
    Ref<plat::gfx::D3d11SamplerState> waterSampler;
    Ref<plat::gfx::D3d11InputLayout> tileLayout;
    Ref<plat::gfx::D3d11RasterizerState> tileRasterizer;
    uint64_t prefixVertices = 0, prefixIndices = 0;
    Ref<plat::gfx::D3d11Texture2D> tileColour;
    Ref<Srv> tileColourView;
    uint64_t tileGeneration = 0, tileKey = 0;
    uint32_t tileAnisotropy = 0;
    float tileMaxLod = -1;
    std::vector<uint32_t> buildingOrder; // the stage's buildings sorted by kind
    uint64_t listsUploadedAt = ~0ull;    // the frame counter at the last upload
    // The rows the lists are built in, kept from frame to frame: the forest's run to megabytes.
    std::vector<std::array<float, 4>> listRows;
    std::array<float, 324> lastTerrain{};
    std::array<float, 80> lastWater{};
    uint32_t countCopy = 0;
    std::array<bool, 3> countCopyReady{};
    uint32_t tileLiveRows = 0;
    // The blocks of the canopy capture, the water and the city; the programs' faults.
    Ref<plat::gfx::D3d11Buffer> canopyBlock, waterBlock, cityBlock;
    std::string canopyError, arenaError;
    // The forest's view arrays, its second light volume and the cull's own views.
    Ref<plat::gfx::D3d11Texture2D> colourViews, normalViews;
    Ref<plat::gfx::D3d11Texture3D> light1;
    Ref<Srv> culledRead;
    Ref<Uav> culledWrite, countsWrite;
    // The built ground's canopy albedo and its heights' size.
    Picture canopyAlbedo;
    uint32_t heightsWidth = 0, heightsHeight = 0;
    // One clear texel, read as the sun's transmittance while the atmosphere's tables are not
    // made: the ground's own march of the air then lets the sun through whole.
    Picture clearTexel;
    // The spectrum's block, its build's time and the cascades that change.
    Ref<plat::gfx::D3d11Buffer> waveBlock;
    double spectrumSeconds = 0;
    std::array<bool, kWaveCascades> waveUpdates{true, true, true};
    // The tile set's programs, index buffer, atlas size, mask, upload time and filter.
    bool tileProgramsMade = false;
    Ref<plat::gfx::D3d11Buffer> tileIndices;
    uint32_t tileAtlasWidth = 0, tileAtlasHeight = 0;
    Picture tileMask;
    double tileUploadMs = 0;
    plat::gfx::D3d11Filter tileFilter = plat::gfx::D3d11Filter::Point;
    // The stable cull's records of 32 bytes, seen as raw words for unordered access.
    Ref<plat::gfx::D3d11Buffer> records;
    Ref<Uav> recordWords;
    uint32_t recordRoom = 0;
};

} // namespace qv
