#pragma once
// The Direct3D 11 model pass as the renderer keeps it between frames: the packages waiting
// for their uploads, the set of packages it was handed, when each of its programs was
// first used, the smoke layer the effects accumulate into and the effects' status.

#include "platform/gfx/d3d11_objects.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_objects.h"
#include "render/d3d11/model/d3d11_model_shadow_slices.h"
#include "render/d3d11/model/d3d11_paint_texture_cache.h"
#include "render/model_pass/budget_queue.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_resource_trim.h"
#include "render/model_pass/shadow_slice_keep.h"
#include "render/model_pass/trail_records.h"
#include "render/shaders/shader_log.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace qv {

class GpuTiming;
struct ImageFile;
struct ModelAssetView;
struct ModelTextureImage;
struct ModelExhaustBlock;
struct ModelPackage;
class ModelPackageViews;
struct ModelPaintView;

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

class D3D11ModelPass {
public:
    using Package = std::shared_ptr<const ModelPackage>;

    // A picture the pass draws into: texture, target view, shader view and size.
    struct Target {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> targetView;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> shaderView;
        plat::gfx::Ref<plat::gfx::D3d11DepthStencilView> depthView; // a depth target's
        uint32_t width = 0;
        uint32_t height = 0;
    };

    // A dynamic structured buffer of 16-byte rows the effects read, and its view.
    struct EffectBuffer {
        plat::gfx::Ref<plat::gfx::D3d11Buffer> buffer;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        uint32_t capacity = 0; // rows
    };

    // An instance's node rows: a dynamic structured buffer of float4, its view and the
    // nodes it holds.
    struct NodeBuffer {
        plat::gfx::Ref<plat::gfx::D3d11Buffer> buffer;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        uint32_t capacity = 0;
    };

    // What the renderer reports print of a pass's frame: set back to these values before each
    // frame the pass draws.
    struct Status {
        bool drawn = false;
        int32_t modelsDrawn = 0;
        int32_t opaqueDraws = 0;
        int32_t depthDraws = 0;
        int32_t glassDraws = 0;
        int32_t wireframeDraws = 0;
        int32_t shadowDraws = 0;
        int32_t shadowClears = 0; // of the slices drawn, those that held a nearer depth to clear
        int32_t shadowsKept = 0;  // slices kept as drawn before, from the same inputs
        int32_t exhaustsDrawn = 0;
        int32_t totalDraws = 0;
        int32_t streaksDrawn = 0;
        uint64_t triangles = 0;    // of the calls the total counts
        int32_t fadeDraws = 0;     // the shading calls of a cross-fade's two levels
        int32_t materialBinds = 0; // the material bindings the calls took: one a run of a material
        std::string reason;        // why nothing was drawn
        std::string selfShadow;
        std::string occlusion = "off";
        std::string floor = "off";
        std::string depthOfField = "off";
        std::string backdrop = "none";
    };

    // Packages waiting for their uploads, and what working them off has taken so far.
    struct UploadList {
        std::deque<Package> waiting;
        uint64_t taken = 0;
        double ms = 0.0;
    };

    // When a program was first set: the pass's frame counter and the steady clock's seconds.
    struct ProgramUse {
        uint64_t frame = 0;
        double seconds = 0.0;
    };

    // Appends a package not handed before to the added list; false for null or a repeat.
    bool addPackage(const Package& package);
    // Appends a package to the loaded list; false for null.
    bool takePackage(const Package& package);

    // Notes the program's first use; a later use of the same program leaves the note.
    void noteProgramUse(const plat::gfx::D3d11Shader* program);
    // Whether some program was first used fewer than 180 frames and less than three
    // seconds ago; framesAgo gets the fewest frames of such a use.
    bool recentFirstUse(double nowSeconds, uint64_t& framesAgo) const;

    // A package's first GPU copies (a package handed to the pass), and its meshes into the
    // pass's store of copies (a package loaded again): both count the package and, when the
    // packages lend its model, make its GPU copy with its textures now rather than on the
    // first frame that draws it. A package whose model is not lent is copied on first need.
    void makeGpuCopies(const ModelPackage& package);
    void addToStore(const ModelPackage& package);
    // Who lends the packages' models; none: the copies wait for the frame's models.
    const ModelPackageViews* packageViews = nullptr;

    // A model asset's GPU copy, made on its first need and kept under the asset's identity,
    // used this frame; null when the asset has no mesh or the device refuses its buffers.
    const D3D11ModelCopy* uploadModelAsset(const ModelAssetView& asset);
    // Lets go of the copies unused for more than 120 frames, oldest first, while they hold
    // more than 512 MiB.
    void trimModelCopies();
    // The backdrop photo's texture, made again when the identity changes; null when the image
    // cannot be decoded or the device refuses it.
    plat::gfx::D3d11ShaderResourceView* photoTexture(const ImageFile& image, uint64_t identity);
    // The same for the texture cache's entries and the paints', at 240 frames and 256 MiB.
    void trimTextureCache();
    // A prepared texture's view, made on its first need and kept under the key (its image's
    // name on the first line, then its model and place); null for an empty key, when it is
    // not ready, of a kind not known, or the device refuses it.
    // The texture's bytes on the device are added to `bytes`, made now or found.
    plat::gfx::D3d11ShaderResourceView* materialTexture(const std::string& key, const ModelTextureImage& prepared,
                                                        uint64_t& bytes);
    // A painted paint's textures by the image use each replaces (null where its picture is
    // not ready or the device refuses it), made on the paint's first need and kept while it
    // is drawn (trimmed with the texture cache); none for no paint or one not painted yet.
    using PaintViews = D3D11PaintTextureCache::Views;
    const PaintViews* paintTextures(D3D11PaintTextureCache& cache, const std::shared_ptr<const ModelPaintView>& paint,
                                    uint64_t frame);
    // A painted paint not yet on the device waits to be made at a frame's end, ahead of the
    // frame that draws it; then its textures are made within the frame's share of time.
    void queuePaint(const std::shared_ptr<const ModelPaintView>& paint);
    void makeQueuedPaints(double budgetMs);

    // Adds the text to the notes unless an equal one is there.
    void noteOnce(const std::string& text);
    // Notes, once for each count, a frame that hands the pass more models than it draws.
    void noteModelsHanded(size_t count);
    // Whether the environment must be captured for this key: true, counting the capture and
    // keeping the key, unless it equals the last key of a capture made.
    bool takeEnvironmentKey(uint64_t key);

    // Makes the programs, blocks, states, samplers and environment targets once, draws the
    // split-sum table and fills the black-body block; later calls give the first answer.
    bool ensureResources();
    // Writes a block whole with a discarding map; a refused map leaves it as it was.
    void uploadBlock(plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length);
    // Keeps a target of that size whatever its format, else makes it again; on failure
    // nothing of it is left.
    bool ensureTarget(uint32_t width, uint32_t height, plat::gfx::Format format, Target& target);
    bool ensureDepthTarget(uint32_t width, uint32_t height, Target& target);

    // Notes the program's use and sets it on the context.
    void setVertexProgram(ModelProgram program);
    void setPixelProgram(ModelProgram program);
    // The frame's viewport and scissor.
    void setViewport(const D3D11ModelFrame& frame);
    // The pass's blocks at b4 to b10 and its samplers, on both stages.
    void bindPassState();
    // The specular cube, the split-sum table, the coefficients and the shadow map at t103 to
    // t106, the source cube at t108, a clear decal at t109 and the occlusion (white until made) at t114.
    void bindSharedTextures();
    // One triangle over the bound targets: no layout, no culling, the given depth state.
    // kNoProgram as the pixel program draws depth only.
    void drawFullScreen(ModelProgram pixel, ModelDepth depth, ModelProgram vertex);
    // The far depth (1) over the rectangles of the bound depth target, `side` texels square.
    void drawFarDepth(std::span<const SliceRect> rects, uint32_t side);
    // One triangle over a target of its own, with no depth and the opaque blend.
    void drawFullScreenTo(plat::gfx::D3d11RenderTargetView* target, uint32_t width, uint32_t height, ModelProgram pixel,
                          const plat::gfx::D3d11Rect* scissor);

    // The single-sample copy of the frame's depth inside its scissor; false without a depth.
    bool bindScreenDepth(const D3D11ModelFrame& frame);
    // Grows the buffer to twice the rows needed (at least 512) and writes the rows.
    bool ensureEffectBuffer(EffectBuffer& buffer, const void* rows, uint32_t rowCount);
    // Draws the frame's smoke, flames and streaks over its colour target.
    void drawSmokeFlamesStreaks(plat::gfx::D3d11Device* lentDevice, plat::gfx::D3d11Context* lentContext,
                                const D3D11ModelFrame& frame);
    // One instanced draw of every streak for each blend kind that has some.
    bool drawStreaks(const D3D11ModelFrame& frame, uint32_t count, const std::array<uint32_t, 5>& perKind,
                     plat::gfx::D3d11ShaderResourceView* depthView);

    // Draws the frame's placed models (the first 127) into its colour and depth targets:
    // their node rows, the floor's reflection, the floor, the depth and the opaque sweeps,
    // each step under its named scope.
    void drawModels(plat::gfx::D3d11Device* lentDevice, plat::gfx::D3d11Context* lentContext,
                    const D3D11ModelFrame& frame);
    // Draws the frame's models again into an inset's rectangle (the frame's scissor) after
    // the world's run of the same frame, starting the depth over inside it; the world's
    // status is put back afterwards and the inset's kept apart.
    void drawInset(plat::gfx::D3d11Device* lentDevice, plat::gfx::D3d11Context* lentContext,
                   const D3D11ModelFrame& frame);
    // Writes an instance's node rows into its buffer, made or grown to hold them.
    bool uploadNodes(NodeBuffer& slot, std::span<const Float4> rows);
    // Closes the open scope and opens the named one (none: closes only).
    void beginScope(const char* name);

    // Whether the atlas texture holds the frame's effects atlas: made on a size change and
    // written on a new version.
    bool ensureEffectsAtlas(const D3D11ModelFrame& frame);

    // Lets go of every device object, and of the lent device and context.
    void releaseDeviceObjects();

    // The lent device and context, kept from one frame to the next.
    plat::gfx::D3d11Device* device = nullptr;
    plat::gfx::D3d11Context* context = nullptr;
    ShaderLogHandle shaders; // the renderer's, set when it starts

    bool resourcesTried = false;
    bool resourcesReady = false;
    std::string error; // why the pass has no resources
    D3D11ModelObjects objects;
    Target shTarget;  // nine coefficients, R32G32B32A32_FLOAT
    Target dfgTarget; // the split-sum table, R16G16B16A16_FLOAT

    UploadList added;
    UploadList loaded;
    std::set<Package, std::owner_less<>> handed;
    uint64_t copiesMade = 0;
    uint64_t storeAdds = 0;
    // The models' GPU copies by their assets' identities.
    struct CopyEntry {
        D3D11ModelCopy copy;
        ModelResourceUse use;      // its buffers' bytes
        uint64_t textureBytes = 0; // its maps' and liveries' pictures on the device
    };
    std::map<uint64_t, CopyEntry> modelCopies;
    // The models' material textures by their keys: each copy's own.
    struct TextureEntry {
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        plat::gfx::Format format{};
        ModelResourceUse use;
    };
    std::map<std::string, TextureEntry> textureCache;
    // The placed models' paints' textures.
    D3D11PaintTextureCache paintCache;
    BudgetedQueue<const ModelPaintView> paintQueue;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> photoView;
    uint64_t photoIdentity = 0;

    uint64_t frameCounter = 0; // world frames begun
    std::map<const plat::gfx::D3d11Shader*, ProgramUse> programUses;

    std::vector<std::string> notes; // each text once, for the renderer's reports
    uint64_t environmentKey = 0;
    uint64_t environmentCaptures = 0;

    Status worldStatus;
    Status insetStatus;

    Target smokeLayer; // R16G16B16A16_FLOAT, half the screen depth's size
    std::string effectStatus = "nothing to draw";
    EffectBuffer smokeBuffer;
    std::vector<TrailRecord> smokeRecords; // this frame's, far to near
    std::vector<std::pair<double, uint32_t>> smokeOrder;
    std::array<uint32_t, 2> smokeDrawn{}; // puffs and ribbons, in the last frame with effects
    EffectBuffer flameBuffer;
    std::vector<FlameRecord> flameRows; // its base relative to the camera
    uint32_t flamesDrawn = 0;
    EffectBuffer streakBuffer;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> atlasTexture;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> atlasView;
    uint32_t atlasWidth = 0, atlasHeight = 0;
    uint64_t atlasVersion = 0;
    std::vector<StreakRecord> streakRecords; // this frame's, around the camera
    ModelTrailConstants trailConstants;
    uint32_t streaksDrawn = 0; // in the last frame with effects

    // Bank A for the world's run, bank B for an inset's; which models can be drawn.
    std::array<NodeBuffer, 2 * kModelSlots> nodeBuffers;
    std::array<uint8_t, kModelSlots> useBankB{};
    std::array<uint8_t, kModelSlots> drawable{};
    // The frame's block as uploaded, and the scopes the last frame passed through in order.
    std::vector<std::string> scopes;
    ModelFrame worldFrameBlock; // the world run's, put back after an inset
    const char* openScope = nullptr;
    GpuTiming* timing = nullptr; // the frame's, while it draws
    // How the last frame with models lit them, for the reports.
    std::string lightingText;
    // The frame's eleven feature switches, in the order the feature rule gives them.
    std::array<bool, 11> switches{};
    // What the run's drawable models shade: the opaque and the see-through calls, whether a
    // debug view shades every call alike, and the first call of each kind by name. The depth
    // is laid first (and the occlusion can be made) when some call is opaque or a debug view
    // is on.
    struct Survey {
        uint32_t opaqueCalls = 0;
        uint32_t seeThroughCalls = 0;
        bool debugView = false;
        std::string firstOpaque;
        std::string firstSeeThrough;
    };
    Survey survey;
    bool depthPrepass = false;
    uint32_t samples = 1; // the last run's, at least 1
    uint64_t lastWorldFrame = 0;
    Target reflectionA, reflectionB, reflectionDepth; // half the viewport's size
    // The self-shadow map array (R32_TYPELESS, square at the frame's side), its slices' depth
    // views, and this frame's slices and each model's slice.
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> shadowMap;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> shadowView;
    std::array<plat::gfx::Ref<plat::gfx::D3d11DepthStencilView>, kShadowSlices> shadowSliceViews;
    int32_t shadowSlicesMade = 0;
    uint32_t shadowSideMade = 0;
    ShadowSliceMarks shadowMarks;
    ShadowSliceKeep shadowKeep;
    std::array<ShadowSlice, kShadowSlices> shadowSlices{};
    ShadowSliceIndices sliceIndices{};
    bool reflectionMade = false;
    // The floor map (512 square) with the two rows that take a camera-relative point to its
    // texture, drawn this frame or not.
    Target floorMap;
    std::array<Float4, 2> floorMapRows{};
    bool floorMapMade = false;

    Target rawOcclusion, occlusion; // R8G8_UNORM: occlusion, contact shadow
    bool occlusionMade = false;     // this run's, bound at t114 with the shared textures
    Target hazeField;               // R16G16B16A16_FLOAT, half the screen depth's size
    bool screenDepthByHaze = false;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> pictureCopy;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> pictureCopyView;

    // One glass primitive to draw, its back faces apart, and the last run's list in the
    // order it was drawn.
    struct GlassEntry {
        uint32_t model = 0;
        uint32_t primitive = 0;
        bool backFaces = false;
        bool operator==(const GlassEntry&) const = default;
    };
    std::vector<GlassEntry> glassList;

    Target screenDepth; // R32_FLOAT
    bool screenDepthReady = false;
    std::array<int32_t, 4> occlusionRect{}; // left, top, right, bottom, relative to the viewport

private:
    // The prepared texture on the device with the levels it holds whole, its shader view
    // out; bytes gets the levels' size. Null when it has no level or the device refuses it.
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> makePreparedTexture(const ModelTextureImage& prepared,
                                                                           plat::gfx::Format& format, uint64_t& bytes);
    // An immutable structured buffer of the rows (four floats each) with a view over all of
    // them; false, both released, for no rows or a refusal.
    bool makeRowBuffer(std::span<const float> rows, plat::gfx::Ref<plat::gfx::D3d11Buffer>& buffer,
                       plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view);
    // One program of the model source in `blob`; on failure the compiler's words become the
    // pass's error text.
    bool compileProgram(const char* entry, const char* profile, plat::gfx::Ref<plat::gfx::ShaderBlob>& blob);
    bool makePrograms();
    bool makeStates();
    bool makeEnvironmentTargets();
    bool makeStandIns();
    // The one loop that draws a placed model's parts in a pass: binds its buffers, and for
    // each part the pass takes writes its block, binds its material when it differs from the
    // part before's, chooses its rasterizer and draws.
    struct PartPass;
    void drawParts(const D3D11ModelFrame& frame, size_t index, const PartPass& pass);
    // Whether a drawable model among the first count has an opaque primitive that cuts
    // texels out.
    bool anyCutOut(const D3D11ModelFrame& frame, size_t count) const;
    // The drawable models' glass, far parts first (by their bounds' centres), a
    // double-sided glass's back faces before its front.
    std::vector<GlassEntry> sortGlass(const D3D11ModelFrame& frame, size_t count) const;
    void drawGlass(const D3D11ModelFrame& frame, size_t count);
    // The steps over the finished picture that read the screen's depth: the edges, then the
    // lens blur.
    void drawOver(const D3D11ModelFrame& frame);
    void drawFloorReflection(const D3D11ModelFrame& frame);
    // The state the depth maps (the floor map and the self-shadow slices) are drawn with,
    // over a square of the side.
    void bindDepthMapState(uint32_t side);
    // The first model's footprint seen from below the floor into the floor map's depth.
    void drawFloorMap(const D3D11ModelFrame& frame);
    void drawFloor();
    // Occlusion and contact shadows from the screen's depth, blurred; false when not made.
    bool drawModelOcclusion(const D3D11ModelFrame& frame);
    // The nozzles' heat haze bending the picture behind hot jets, then the afterburners'
    // flames added to it, both marched against the screen's depth.
    void drawExhausts(const D3D11ModelFrame& frame);
    void bindExhaustState(const D3D11ModelFrame& frame);
    void drawExhaustBox(const ModelExhaustBlock& block, ModelProgram pixel, float selector);
    // A single-sample copy of the picture for the steps that read it.
    bool copyPicture(const D3D11ModelFrame& frame);
    // Up to four slices along the sun, one for each shadow owner's group.
    void drawSelfShadows(const D3D11ModelFrame& frame);
    // The map of at least that many slices at that side, made again when either is short.
    bool ensureShadowMap(int32_t slices, uint32_t side);
    // Captures the lighting environment into the cubes and coefficients unless its key is
    // the last capture's.
    void drawEnvironment(const D3D11ModelFrame& frame);
    // The steps from the backdrop to the picture's over-steps, over the first count models.
    void drawModelSequence(const D3D11ModelFrame& frame, size_t count);
    void surveyModels(const D3D11ModelFrame& frame, size_t count);
    void unbindModelSlots();
    // The frame's streaks around the camera into the streak records; their count.
    uint32_t collectFrameStreaks(const D3D11ModelFrame& frame, std::array<uint32_t, 5>& perKind);
    // The trail block for the frame's camera and the screen depth's size.
    void prepareTrailConstants(const D3D11ModelFrame& frame);
    // The smoke records marched into the half-size accumulation, then laid over the picture.
    bool drawSmoke(const D3D11ModelFrame& frame, uint32_t count);
    bool drawFlames(const D3D11ModelFrame& frame, uint32_t count);
};

} // namespace qv
