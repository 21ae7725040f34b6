#pragma once
// The Direct3D 12 backend's model pass: draws the frame's placed models into the current
// view's picture and depth, once for the world's view and again for each inset. It owns
// the models' GPU copies, its programs, its fixed-function presets and sky textures, and
// the record of what each run drew.

#include "platform/gfx/video_memory.h"
#include "render/d3d12/model/d3d12_model_glass.h"
#include "render/d3d12/model/d3d12_model_notes.h"
#include "render/d3d12/model/d3d12_model_occlusion.h"
#include "render/d3d12/model/d3d12_model_paint.h"
#include "render/d3d12/model/d3d12_model_pass_state.h"
#include "render/d3d12/model/d3d12_model_path_targets.h"
#include "render/d3d12/model/d3d12_model_primitives.h"
#include "render/d3d12/model/d3d12_model_programs.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_shadow_map.h"
#include "render/d3d12/model/d3d12_model_sky.h"
#include "render/d3d12/model/d3d12_model_slots.h"
#include "render/d3d12/model/d3d12_model_states.h"
#include "render/d3d12/model/d3d12_model_targets.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/d3d12/model/d3d12_sea_reflections.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"
#include "render/model_pass/budget_queue.h"
#include "render/model_pass/trail_records.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct ModelMaterialPart;
struct ModelMaterialPass;
struct ModelReplacementTexture;
class D3D12Gpu;
class GpuTiming;
struct LightingChoice;
struct ModelFrameState;
struct ModelLighting;
class D3D12Programs;
struct D3D12DrawState;
struct D3D12ModelFrame;
struct ModelExhaust;
struct LightGridFacts;
class LampGrid;

// The key of what the models' environment is made of: the environment kind, the block's
// ground and environment rows, the sky's key while the studio lights, and the world's
// state and the frame's count while the world lights.
uint64_t environmentKey(const ModelLightingWords& words, const ModelFrame& block, uint64_t skyKey, uint64_t worldKey,
                        uint64_t frameCount);
// The world's state the models' surroundings are captured from while the world lights them:
// the frame's atmosphere block (its Atmo block's bytes) from its sun to its mist, without the
// veil row, which follows the view's forward direction and which no capture reads: the
// camera's turn does not capture them again.
uint64_t environmentWorldKey(std::span<const uint8_t, 560> atmosphere);
// What the frame block is filled from: the frame's camera through its viewport, its sun
// and environment, and the look.
ModelFrameState modelFrameState(const D3D12ModelFrame& frame, const ModelLighting& look);
// The lights' grid as its report line reads it.
LightGridFacts lightGridFacts(const LampGrid& grid);

class D3D12ModelPass {
public:
    using Outcome = ModelPassOutcome;

    // Makes the model programs (once a run) and remembers the program list the vertex
    // layout goes into and whether the mip chain's two programs were made.
    void createModelPrograms(const D3D12ModelPrograms::Maker& make, bool dxil, const MicromapAsk& ask,
                             D3D12Programs& list, bool mipChainReady);
    // Registers the models' vertex layout. False with the resources' failure text: the
    // model programs' own failure, "the model programs were not made" or "no mip chain
    // for the captured sky".
    [[nodiscard]] bool createModelLayout();
    // Points the pass at the device and draw state; makes the vertex layout, the presets and
    // samplers, the sky textures and the black-body table and draws the split-sum table on
    // the first call; every later call gives the first answer.
    [[nodiscard]] bool ensureResources(D3D12Gpu& gpu, D3D12DrawState& drawState);
    const std::string& resourceFailure() const { return resourceFailure_; }
    uint32_t modelLayout() const { return modelLayout_; }

    // One run for the world's view: the GPU copies of every placed model, the idle ones let
    // go, and the slots drawn. The outcome says what was drawn or why nothing was.
    void drawModels(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame);
    // The run again for an inset after the world's run of the same frame; the world's
    // record and blocks are as they were afterwards.
    void drawInset(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame);
    // The outcome in use back to what a run that drew nothing says: no draws, no counts, no
    // texts but the steps' modes off and no photograph.
    void resetStartOver() { state_.world = Outcome{}; }
    // The words of a view's run: the lighting words and switches, the frame block, the lamp
    // grid's words and the ray-tracing words.
    void prepareFrame(const D3D12ModelFrame& frame);
    // The ray-tracing words mfRt to mfRt10 from the pass's state and the frame's asks.
    void rtConstants(const D3D12ModelFrame& frame);
    RtSwitches rtSwitches() const;
    // Each placed model's node matrices (and, while the models' motion is drawn, the frame
    // before's) staged for this frame; a model without them is not drawn.
    void stageNodeBuffers(const D3D12ModelFrame& frame);
    // The sun's shadow maps of the placed models: a slice of the map for each root model
    // and those attached to it, none while the sun's shadow is traced by ray.
    void drawSelfShadows(const D3D12ModelFrame& frame);
    const SelfShadowMap& shadowMap() const { return shadowMap_; }
    // Makes the self-shadow map of the slices asked for; the device's by default.
    void setShadowMapMaker(SelfShadowMap::Maker make) { shadowMaker_ = std::move(make); }
    // The floor's map of the first placed model seen from below (t117), and every drawn
    // model mirrored in the floor at half the frame's size, blurred (t116).
    void drawFloorMap(const D3D12ModelFrame& frame);
    void drawFloorReflection(const D3D12ModelFrame& frame);
    // The placed models' own motion over the motion target, each drawn from where it was the
    // frame before; the camera's motion block at b1. Its counts and note are kept.
    void drawModelsMotion(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame, D3D12Texture& target,
                          D3D12Texture* depth, const std::array<float, 24>& motionBlock);
    struct MotionCounts {
        uint32_t models = 0;
        uint32_t withPrevious = 0;
        uint32_t calls = 0;
    };
    const MotionCounts& motionCounts() const { return motionCounts_; }
    // The exhausts' heat haze, bent into the picture, then their flames over it; one box of
    // one exhaust (0 the flame's, 1 the plume's) with the programs given.
    void drawExhausts(const D3D12ModelFrame& frame);
    void drawExhaust(const ModelExhaust& exhaust, const char* pixel, float box);
    // The frame's smoke (marched at half size and laid over the picture), flames and streaks
    // after the models; the counts drawn and the note are kept.
    void drawSmokeFlamesStreaks(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame);
    // The streaks in one pass a console blend mode that has any; false, noted, when their
    // records cannot be staged.
    [[nodiscard]] bool drawStreaks(const D3D12ModelFrame& frame, const std::vector<StreakRecord>& records,
                                   const std::array<uint32_t, 5>& counts);
    // The console atlas the streaks sample, filled again only when another image comes.
    [[nodiscard]] bool prepareEffectsAtlas(const D3D12ModelFrame& frame);
    struct EffectsCounts {
        uint32_t puffs = 0, ribbons = 0, flames = 0, streaks = 0;
    };
    const EffectsCounts& effectCounts() const { return effectCounts_; }
    // The smoke layer (four halves a texel, at half the picture's size) when the frame drew
    // smoke; null otherwise.
    D3D12Texture* smokeLayer();
    // `renderer info modeldump DIR`: the pass's textures written into the folder, a line
    // each; "the model pass has not drawn\n" before its world drew.
    std::string dumpTextures(D3D12Gpu& gpu, const std::string& folder);
    // Whether the path tracer runs this frame (else the first reason), before the ray
    // frame's start so that the lights and the radiance cache see it.
    void gatePathTracer(const D3D12ModelFrame& frame);
    const PathTracerGate& pathGate() const { return pathGate_; }
    PathTracerGate& pathGate() { return pathGate_; }
    // The path tracer's targets at the path size, with the surfaces pass's four extra render
    // targets given to the draw state; false, noted, with the gate's reason, when refused.
    [[nodiscard]] bool ensurePathTargets(const D3D12ModelFrame& frame);
    const ModelPathTargets& pathTargets() const { return pathTargets_; }
    ModelPathTargets& pathTargets() { return pathTargets_; }
    // After the surfaces pass wrote the G-buffer: the radiance cache, the two path passes,
    // the moving bodies' shading, the denoiser (none while Ray Reconstruction denoises) and
    // the composite into the frame's picture. A failed pass pair leaves the picture alone.
    void drawPathTracer(const D3D12ModelFrame& frame);
    const PathTracerPasses& pathPasses() const { return pathPasses_; }
    // The denoiser's request as the ray frame's start prepares it each frame: its size, its
    // fixed values, the frame clock's step and history length, the frame index, whether to
    // reset, and the views' matrices and jitters; the callers add their textures.
    void fillNrdTemplate();
    const NrdDenoiser::Inputs& nrdTemplate() const { return nrdTemplate_; }
    // The denoiser, loaded from the program's folder (none here: it says why it is not
    // made) or through the maker given.
    void useDenoiser(std::filesystem::path programFolder,
                     plat::nrd::IntegrationMaker maker = plat::nrd::makeIntegration);
    NrdDenoiser& denoiser();
    // The ray frame's start, once a world's run before the passes: the history carried from
    // the frame before (the light at each pixel's switch in mfRt10.w, the slot, the previous
    // view and the denoiser's words), the radiance cache readied, the frame's lights numbered.
    void beginFrameHistory(const D3D12ModelFrame& frame);
    // The radiance cache readied once a frame: whether it serves (else the reason), its
    // emptying and its constants in the frame block.
    void prepareRadianceCache(const D3D12ModelFrame& frame);
    // The cache filled and resolved for the light at each pixel over width × height.
    void drawLightCache(const D3D12ModelFrame& frame, uint32_t width, uint32_t height);
    // The cache filled by the path tracer's own paths and resolved, first of its passes.
    void drawPathCache(const D3D12ModelFrame& frame, uint32_t width, uint32_t height);
    // The cache's update and resolve, its three lists at u1 to u3, left for the passes that
    // read it; false, with the failure noted in the user's words, when one would not dispatch.
    [[nodiscard]] bool updateCache(const D3D12Program* update, uint32_t width, uint32_t height, const char* user);
    // The cache's entries and resolved radiance at t81 and t82 while it serves the frame,
    // none otherwise.
    void bindCacheViews(bool on);
    const D3D12RadianceCache& radianceCache() const { return cache_; }
    D3D12RadianceCache& radianceCache() { return cache_; }
    // The counts of the counted frame read into `text` once the GPU has passed its copy
    // (`completed`); a copy that cannot be mapped reads as zeros. Nothing while none is ready.
    void readCacheCounts(uint64_t completed, std::string& text);
    // The frame's lights numbered for ReSTIR DI once a world's run, after the radiance
    // cache; the lamp map, the kept rows and the offsets bound while staged.
    void fillFrameLightRing(const D3D12ModelFrame& frame);
    ModelFrameLights& frameLights() { return lights_; }
    // The probes of each drawn model's box traced by ray (mfRt10.x above 0 and csGiProbes
    // made); any failure clears mfRt10.x and the models shade by the sky's light.
    void drawGlobalIllumination(const D3D12ModelFrame& frame);
    const ModelGiProbes& giProbes() const { return giProbes_; }
    // The sea's reflections by ray into the ring's next map, which becomes its current one,
    // before the ground draws (the frame's tree of the placed models made with them); false
    // with the reason, the ring's current map left as it was.
    [[nodiscard]] bool traceSea(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame,
                                const SeaTraceAsk& ask, std::string& reason);
    SeaReflectionRing& sea() { return sea_; }
    // The occlusion of the models' pixels (red) and their contact shadows (green), from the
    // screen's depth; true when it was drawn this run.
    [[nodiscard]] bool drawModelOcclusion(const D3D12ModelFrame& frame);
    // Whether the occlusion by the horizon search over the screen's depth is wanted this run.
    bool occlusionSearched(const D3D12ModelFrame& frame) const;
    // Readies and clears the mask the depth pass marks the models' pixels in, when the
    // occlusion is searched over a single-sampled depth and only the pixels the depth pass
    // lays are shaded (no glass, no level fading in): true when the depth pass is to mark them.
    [[nodiscard]] bool markModelPixels(const D3D12ModelFrame& frame, const std::vector<PlacedModelView>& placed);
    // The rectangles of the screen's width × height the frame's placed models may cover (the
    // whole screen for a frame without its list of them).
    std::vector<std::array<int32_t, 4>> modelsRects(const D3D12ModelFrame& frame, uint32_t width,
                                                    uint32_t height) const;
    // The light at each pixel over width × height (the screen depth's): its guides, the
    // radiance cache, the lamps' shadows, the traced light and its denoiser.
    void drawLightEachPixel(const D3D12ModelFrame& frame, uint32_t width, uint32_t height);
    // The lamps' shadow signal, while the frame's lights went to ReSTIR DI.
    void drawLampShadows(const D3D12ModelFrame& frame, uint32_t width, uint32_t height);
    const ModelOcclusion& occlusion() const { return occlusion_; }
    // The busy query's ask: whether the light at each pixel's history is still filling, with
    // the text when asked.
    bool lightFillingText(std::string* text) const
    {
        return lightFilling(rays_.history.lightEachPixel(), occlusion_.denoisedThisFrame, occlusion_.denoisedInARow,
                            rays_.history.historyLength(), text);
    }
    // The ray-traced depth checks, each run once at the end of the world's run after it was
    // asked (depthCheck(target).asked); a reason stays when its check could not run.
    void checkRtDepth(const D3D12ModelFrame& frame);
    RayDepthCheck& depthCheck(RtCheckTarget target) { return depthChecks_.of(target); }
    // The top level the world's check reads: the models and the world's when built, else the models'.
    const D3D12Texture& worldTopLevel() const;
    // The frame's tree of the placed models' triangles, staged for the programs' own ray walk.
    void buildSoftRays(const D3D12ModelFrame& frame);
    // The environment's cube, its prefiltered levels and its light coefficients, made again
    // only when their key changes.
    void drawEnvironment(const D3D12ModelFrame& frame);
    // Draws a cube's lower levels from its first (the backend's mip chain), false with the
    // chain's reason; none: the captured cube keeps its first level only.
    using MipChainMaker = std::function<bool(D3D12Texture&, std::string&)>;
    void setMipChain(MipChainMaker make) { mipChain_ = std::move(make); }
    // Empties t90 to t126 and the draw state's two target-view overrides.
    static void releaseSlots(D3D12DrawState& drawState);

    // The sky's textures, the split-sum table and what the frame's lights, history and
    // top level give (empty where this run has none) in their texture slots.
    void bindSharedTextures();
    // The frame block at b4, the studio at b7 and the black-body block at b8, each at least
    // as large as any program declares it; the model samplers at s2-s4 and s7-s15, the
    // material ones biased by the frame's mip bias when asked.
    void bindFrameBlocks(const D3D12ModelFrame& frame, bool withMipBias);
    // A part's sixteen material textures (t90-t102, t111-t113) and its block at b6; kept
    // in d3d12_model_material.cpp. Nothing before ensureResources pointed the pass at a device.
    void bindMaterial(const D3D12ModelGpu& copy, const ModelMaterialPart& part,
                      const std::vector<ModelReplacementTexture>* replacements, bool baseOnly,
                      const ModelMaterialPass& pass);
    // A placed model's triangles in the form of each model pass: the depth pre-pass (its
    // masked primitives in sweep 1 when cut-outs are laid too), the opaque sweeps, the
    // wireframe, one glass primitive and the self-shadow maps. Refused draws are counted.
    void drawModelDepth(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                        const DrawOptions& options, bool cutOutsToo, int32_t sweep);
    void drawModelOpaque(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                         const DrawOptions& options, bool split, bool maskAllowed, int32_t sweep);
    void drawModelWire(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                       const DrawOptions& options);
    void drawModelGlass(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                        const DrawOptions& options, size_t primitive);
    void drawModelShadow(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                         const DrawOptions& options);
    // The texture moved to its writing layout and cleared, through its own view (slot 0)
    // or the one given: a colour target whole, a depth target's depth only, or (with
    // rectangles) its depth and stencil inside them.
    void clearTarget(D3D12Texture& texture, const float colour[4], uint32_t viewSlot);
    void clearDepth(D3D12Texture& texture, float depth, uint32_t viewSlot, std::span<const D3D12_RECT> within = {});
    // The frame's picture as target 0, its second target as target 1 when asked, its depth,
    // viewport and scissor.
    void bindFrameTargets(const D3D12ModelFrame& frame, bool withSecond);
    // The frame's viewport (depth 0 to 1) and scissor on the draw state.
    void setViewport(const D3D12ModelFrame& frame);
    // One triangle over the bound targets: two-sided, the depth-stencil description given,
    // no vertex layout. A refused draw is counted with its reason; true when it was drawn,
    // for the passes whose later work needs it.
    bool drawFullScreenBlock(const D3D12Program* pixel, const D3D12_DEPTH_STENCIL_DESC& depthStencil,
                             const D3D12Program* vertex);
    // One triangle into target (and a second and third), no depth, opaque, over the whole
    // width × height or the rectangle given; targetView replaces target's own view when set.
    // True when drawn, as drawFullScreenBlock.
    bool drawFullScreen(D3D12Texture& target, uint32_t targetView, uint32_t width, uint32_t height,
                        const D3D12Program* pixel, const D3D12_RECT* rect, D3D12Texture* second, D3D12Texture* third);
    // The frame's picture copied (or resolved) into the colour copy; false, noted, when the
    // device will not make the copy.
    [[nodiscard]] bool copyPicture(const D3D12ModelFrame& frame);
    // The frame's depth resolved into the kept target at the viewport's size, and the
    // pass's scissor set; false, noted, when its target cannot be had or its copy was refused.
    [[nodiscard]] bool bindScreenDepth(const D3D12ModelFrame& frame, D3D12KeptTarget& kept);
    // The frame's depth for the programs that read it through screenDepthAt: a single-sampled
    // one bound as it is at t121, several samples' nearest copied into the kept target at
    // t118; with `copied`, the copy is made and bound either way, for the programs that read
    // t118 itself. The pass's scissor is set; false when there is no depth to read.
    [[nodiscard]] bool bindDepthRead(const D3D12ModelFrame& frame, D3D12KeptTarget& kept, bool copied);
    // The same of another depth in the scene depth's shape (a copy of it taken earlier).
    [[nodiscard]] bool resolveDepth(const D3D12ModelFrame& frame, D3D12Texture& depth, D3D12KeptTarget& kept);
    // Count items of 16 bytes staged for this frame, in the upload ring or, past 8 MiB, in a
    // page of their own, and the texture made a structured view of them; false for none or
    // when staging is refused (the texture keeps its earlier view).
    [[nodiscard]] bool stageArray(D3D12Texture& texture, const void* items, uint32_t count);
    // Closes the open timing scope, adding its milliseconds to its name ("models start"
    // before the first) and stamping the frame's GPU timing probe of that name, and opens
    // the named one (none: close only). A pass opens its scope only when it has work to
    // record: each stamp makes the device wait for all the work before it.
    void beginScope(const char* name);
    const std::map<std::string, double>& scopeTotals() const { return scopeTotals_; }
    // The memory paragraph of the renderer's report: the copies, paints and the pass's own
    // targets on the device, and the adapter's own memory when DXGI told it.
    std::string describeMemory(const std::optional<plat::gfx::VideoMemoryInfo>& adapterLocal) const;
    // The scopes' milliseconds and the frames they were summed over, emptied for the next read.
    uint64_t takeScopeTotals(std::map<std::string, double>& totals);
    const D3D12Texture& colourCopy() const { return colourCopy_; }
    const D3D12_RECT& screenScissor() const { return screenScissor_; }
    D3D12KeptTarget& worldDepth() { return worldDepth_; }
    D3D12KeptTarget& overDepth() { return overDepth_; }

    const D3D12ModelPrograms& programs() const { return programs_; }
    D3D12ModelPrograms& programs() { return programs_; }
    const D3D12ModelPassState& state() const { return state_; }
    const StagedNodeSet& insetNodes() const { return insetNodes_; }
    D3D12ModelPassState& state() { return state_; }
    const ModelStatePresets& presets() const { return presets_; }
    const ModelSkyTargets& sky() const { return sky_; }
    const ModelNotes& notes() const { return notes_; }
    ModelNotes& notes() { return notes_; }
    D3D12ModelCopies& copies() { return copies_; }
    const D3D12ModelCopies& copies() const { return copies_; }
    // The textures of the placed models' paints, trimmed once a world's run.
    ModelPaintCache& paints() { return paints_; }
    const ModelPaintCache& paints() const { return paints_; }

    // Models waiting for their device copy and paints waiting for their pictures, each queue
    // worked off for a share of each frame. A paint is queued only while painted and neither
    // made nor queued yet.
    using ModelQueue = BudgetedQueue<const ModelAssetView>;
    using PaintQueue = BudgetedQueue<const ModelPaintView>;
    // Queued once: an asset already waiting or already holding its device copy (a package
    // both added and taken) is not queued again.
    void queueModel(std::shared_ptr<const ModelAssetView> asset);
    void queuePaint(const std::shared_ptr<const ModelPaintView>& paint);
    // The device copies made ahead of need, their time kept apart from the frames' uploads;
    // then the paints' pictures. Each takes from the front while its milliseconds are below
    // the budget, one at least.
    void drainModels(D3D12Gpu& gpu, double budgetMs);
    void drainPaints(D3D12Gpu& gpu, double budgetMs);
    const ModelQueue& modelQueue() const { return modelQueue_; }
    const PaintQueue& paintQueue() const { return paintQueue_; }
    // "  made at the frames' ends: ..." with what each queue handled, its time and what waits.
    std::string queuesLine() const;
    // The clock both drains measure by; the steady clock's milliseconds unless given.
    void setQueueClock(ModelQueue::Clock clock) { queueClock_ = std::move(clock); }
    // The photograph the look may show behind and over the models: the frame's photo's texture.
    D3D12Texture& photograph() { return rays_.photo.texture; }
    // This run's see-through draws.
    const std::vector<ModelGlassItem>& glass() const { return glass_; }
    // This run's GPU copies, one a placed model (null without an asset or a copy).
    const std::vector<const D3D12ModelGpu*>& runCopies() const { return runCopies_; }
    // The ray-tracing and history state of the pass.
    D3D12ModelRays& rays() { return rays_; }
    const D3D12ModelRays& rays() const { return rays_; }

private:
    // One draw through the pass's draw state from vertex 0: a zero count draws nothing and
    // is no refusal; a refused commit is counted and its failure kept as the last refusal.
    [[nodiscard]] bool drawInstances(uint32_t vertexCount, uint32_t instanceCount);
    void uploadPlaced(const D3D12ModelFrame& frame);
    // The frame's own scene filled from its placed models and their copies.
    void placeScene(D3D12Gpu& gpu, const D3D12ModelFrame& frame);
    // The look's mode and its eleven flags for this run, by the run's lighting words.
    void takeLook(const D3D12ModelFrame& frame);
    LightingChoice lightingChoice() const;
    // Builds the lamp grid and stages its arrays; the beam table's words with it.
    void buildLampGrid(const D3D12ModelFrame& frame);
    void drawModelPasses(const D3D12ModelFrame& frame);
    // This frame's history slot of the G-buffer shared by the path tracer and the light at
    // each pixel, and the last frame's (the other of the pair).
    ModelHistorySlot& historySlot();
    ModelHistorySlot& keptHistorySlot();
    // The frame's request with this slot's guides and the signal given.
    NrdDenoiser::Inputs denoiserRequest(D3D12Texture& in, D3D12Texture& out);
    // Whether the plain path programs serve the flags word this frame.
    bool plainPathWanted(const D3D12ModelFrame& frame, uint32_t flags) const;
    // The default per-draw block at b5, for the passes that draw no model.
    void stagePlainDraw();
    // The denoiser run over the request, the heaps bound again after its own work.
    [[nodiscard]] bool runDenoiser(const NrdDenoiser::Inputs& request, std::string& reason);
    // The path tracer's two passes after the radiance cache; false when they failed.
    [[nodiscard]] bool drawPathPasses(const D3D12ModelFrame& frame, uint32_t& flags, bool denoiserInputs);
    void drawPathMovers(const D3D12ModelFrame& frame);
    void drawPathComposite(const D3D12ModelFrame& frame, uint32_t flags, bool denoised);
    // Whether this run's look draws behind the models, and the floor under them.
    [[nodiscard]] bool backdropDrawn() const;
    [[nodiscard]] bool floorDrawn() const;
    void drawBackdrop(const D3D12ModelFrame& frame);
    void drawFloor();
    void drawGlass(const D3D12ModelFrame& frame, const std::vector<PlacedModelView>& placed);
    void drawOver(const D3D12ModelFrame& frame);
    // Sets a texture slot, marking the draw state's textures changed only when it changes.
    void setTexture(size_t slot, D3D12Texture* texture);
    void usePrograms(const char* vertex, const char* pixel);
    // A placed model's draw options in a pass; the colour passes bind the paint sheet.
    DrawOptions drawOptions(const PlacedModelView& model, uint32_t* counter, const RasterPair& pair, bool colour);
    void drawForm(ModelDrawForm form, const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                  const DrawOptions& options, const FormSweep& sweep, size_t primitive);

    D3D12ModelPrograms programs_;
    MipChainMaker mipChain_;
    D3D12Programs* programList_ = nullptr;
    bool mipChainReady_ = false;
    uint32_t modelLayout_ = 0;
    bool resourcesTried_ = false;
    bool resourcesMade_ = false;
    std::string resourceFailure_;
    ModelStatePresets presets_;
    ModelSkyTargets sky_;
    ModelNotes notes_;
    D3D12ModelCopies copies_;
    ModelPaintCache paints_;
    ModelQueue modelQueue_;
    PaintQueue paintQueue_;
    ModelQueue::Clock queueClock_ = ModelQueue::steadyMs;
    D3D12ModelPassState state_;
    std::vector<const D3D12ModelGpu*> runCopies_;
    D3D12ModelRays rays_;
    std::vector<ModelGlassItem> glass_;
    D3D12Gpu* gpu_ = nullptr;
    D3D12DrawState* drawState_ = nullptr;
    D3D12Texture colourCopy_;
    // The lamp grid's rows, cells and index list (t57, t58, t59).
    std::array<D3D12Texture, 3> lampArrays_;
    SelfShadowMap shadowMap_;
    ModelOcclusion occlusion_;
    ModelGiProbes giProbes_;
    SeaReflectionRing sea_;
    ModelFrameLights lights_;
    D3D12RadianceCache cache_;
    std::unique_ptr<RadianceCacheState> cacheBuffers_;
    // One depth check's run: its trace over the frame's depth and its counts' copy to the host, with
    // the structures it traced.
    void checkRtDepth(const D3D12ModelFrame& frame, RayDepthCheck& check);
    RtCheckStructures checkedStructures(const D3D12ModelFrame& frame, RtCheckTarget target) const;
    RtDepthChecks depthChecks_;
    PathTracerGate pathGate_;
    ModelPathTargets pathTargets_;
    PathTracerPasses pathPasses_;
    std::unique_ptr<NrdDenoiser> denoiser_;
    NrdDenoiser::Inputs nrdTemplate_;
    bool nrdRanThisFrame_ = false; // since the last ray frame's start
    bool insetRunning_ = false;    // the inset's run, which keeps the world's history
    StagedNodeSet insetNodes_;     // the inset's run's, while the world's are kept aside
    D3D12KeptTarget checkDepth_;
    D3D12KeptTarget checkDepthBefore_; // the depth before the models drew, for their check
    EffectsCounts effectCounts_;
    D3D12KeptTarget effectDepth_;
    D3D12KeptTarget smokeTarget_;
    D3D12Texture smokeRecords_;
    D3D12Texture flameRecords_;
    D3D12Texture streakRecords_;
    D3D12Texture effectsAtlas_;
    uint64_t atlasSerial_ = 0;
    D3D12KeptTarget exhaustDepth_;
    D3D12KeptTarget hazeField_;
    MotionCounts motionCounts_;
    SelfShadowMap::Maker shadowMaker_;
    D3D12KeptTarget worldDepth_;
    D3D12KeptTarget overDepth_;
    D3D12_RECT screenScissor_{};
    const char* openScope_ = nullptr;
    GpuTiming* timing_ = nullptr;
    std::chrono::steady_clock::time_point scopeChanged_ = std::chrono::steady_clock::now();
    std::map<std::string, double> scopeTotals_;
    uint64_t scopeFrames_ = 0;
};

} // namespace qv
