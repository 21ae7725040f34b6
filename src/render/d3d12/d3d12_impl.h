#pragma once
// The Direct3D 12 backend's hub: the device layer and its maker, the programs and pipelines,
// the window it presents into, and the objects of each concern (the chain, the planes and
// picture targets, the frames' flow, the console's words and copies, the picture's reads,
// the film, the host interface, the HUD, the ground, the model pass and its views, the
// carry and the sky's tables), with the frame's steps that drive them and its reports.
// All of its state is private: the renderer reaches it through the hub's verbs, the
// frame-building side of the shared frame code through ConsoleFrameBackend. Made empty;
// start fills the device objects in.

#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/video_memory.h"
#include "render/d3d12/carry/d3d12_carry_door.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/frame/d3d12_frame_door.h"
#include "render/d3d12/ground/d3d12_ground_door.h"
#include "render/d3d12/hud/d3d12_hud_door.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/d3d12/upscale/d3d12_upscale_door.h"
#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"
#include "render/display/display_map.h"
#include "render/frame/camera_source.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/model_stand_in.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/model_frame_views.h"
#include "render/movie/scan_out_plan.h"
#include "render/pass_prep/tree_assets_slot.h"
#include "render/pictures/console_texture_cache.h"
#include "render/pictures/replacement_source.h"
#include "render/present/frame_pass_list.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_state.h"
#include "render/present/present_timings.h"
#include "render/present/present_window.h"
#include "render/reports/resolve_records.h"
#include "render/shaders/shader_log.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/renderer_host.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class D3D12ModelPass;
struct BatchListing;
struct InfoWordSources;
class ModelCatalogue;
struct RenderScale;
class Gpu;
class SceneCapture;
struct BatchPass;
struct ConsoleBatch;
class TerrainStage;
struct D3D12ModelFrame;
struct FrameInput;
struct CanvasLayout;
struct HudStage;
struct SunBodyRecord;

// The program group of the console picture's programs (the tile programs among them).
constexpr uint8_t kConsoleGroup = 0;

struct D3D12Renderer::Impl final : public ConsoleFrameBackend {
    Impl(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
         TitleModule* titleModule, std::unique_ptr<plat::gfx::D3d12Entry> entry, std::filesystem::path cacheFolder);
    ~Impl() override;

    // The renderer's side: the scene bound to the options and the title with what this
    // backend draws of it, the shader log, the stage folders and structures' reader, the
    // title's rules, the model packages and their views, the window shown and hidden, the
    // list flushed, the low-latency marks, the present's caps and counts, the settle, the
    // pictures and layers read back, the device's handles and the features answered.
    void bindScene(TitleModule* titleModule);
    void shareShaderLog(std::shared_ptr<ShaderLog> log);
    void readStagesFrom(StageFolderSource& folders);
    void readStructuresWith(std::function<void(const std::string& groundFolder, StructureSet& set)> read);
    void flush();
    void setLowLatency(bool on);
    void markLowLatencyFrame();
    PresentCaps presentCaps() const;
    PresentStats presentStats() const;
    int32_t queuedPresents() const;
    void setModernWorld(bool on);
    void setAdvancedStage(bool on);
    void takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures);
    void addModels(const ModelPackageList& packages);
    void takeModels(const ModelPackageList& packages);
    void lendPackageViews(const ModelPackageViews* views);
    void lendWaitStop(plat::gfx::DeviceWaitStop* stop);
    void show();
    void hide();
    int32_t worldSettleFrames() const;
    void settle();
    bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    bool readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height);
    bool nativeHandle(const char* what, void** out);
    bool supports(const std::string& feature) const;
    bool resolvedStage(StageFrame& out, std::vector<ReportedModel>* models);

    [[nodiscard]] bool start(plat::Window* window, std::string& reason);
    void stop();
    // The device, then what the renderer adds to it: the programs, the swap chain and its
    // buffers. False with the first failure's sentence.
    [[nodiscard]] bool createDevice(std::string* error);
    void readRefreshRate();
    // The planes are made again: the world passes' targets of their size go (made again at
    // their next use), and the frame's linear depth may be asked for again.
    void releasePassTargets();

    // The frame's end when none is drawn: the chain of the kind asked and the window's size,
    // the frames in flight waited for, the picture scanned out onto the back buffer and the
    // list submitted; answers whether a drawn frame waits for its present.
    bool prerender();
    void endFrame();
    // The host's waits, each within its budget of milliseconds.
    bool waitForRoom(double ms);
    bool waitForGpu(double ms);
    bool waitLowLatency(double ms);
    // Scan-out onto the target (the back buffer, or the interface picture): the console's
    // words uploaded, the display plan's picture drawn where the plan puts it, the HUD over
    // it. The picture's height in target lines the plan snaps to, and the height the host
    // interface's HUD is laid out for.
    void scanOut(D3D12Texture& target, bool intoPicture);
    // The scan-out's target cleared to black, under what the scan-out leaves uncovered.
    void clearScanOutTarget(D3D12Texture& target);
    uint32_t snapHeight(bool intoPicture) const;
    // The sampler the picture is scaled out through: as display.output_filter says, or
    // when automatic, the point sampler for whole multiples of the console's picture.
    uint32_t scanOutSampler(const DisplayFit::Rect& rect) const;
    uint32_t hudReferenceHeight() const;
    // The film shown in place of the console's picture over the region (offset, size) of
    // the target, with the HUD over it, when the movie packs plan one for this refresh;
    // false, drawing nothing, otherwise. The film's planes and the game's pixels kept over
    // it are written into their textures first, and the target cleared under the film.
    bool drawMovieScanOut(D3D12Texture& target, const D3D12_RECT& region, bool placed, uint32_t width, uint32_t height);
    // Keeps the plan's film planes and kept pixels on the device and draws its items into the
    // target; false when a plane was refused (the film is dropped for this refresh).
    bool drawScanOutPlan(D3D12Texture& target, ScanOutPlan& plan);
    // The advanced sun's post chain: its stages decided before the frame is drawn, its
    // planes made for the shown picture (false with the planes' note), the shafts and the
    // bloom chain drawn before the picture pass (true when they ran), and the composite
    // drawn with the post program's composite the frame takes (compositeProgram) in place of
    // the plain picture over the output rectangle.
    const SunBodyRecord& displayedFrameRecord() const;
    bool showsWorldPicture(int slot) const;
    void decideSunStages();
    [[nodiscard]] bool makeLayerPlanes();
    [[nodiscard]] bool makeShaftBuffer(uint32_t width, uint32_t height);
    void dropLayerPlanes();
    bool drawPostPass(const char* entry, D3D12Texture& into, D3D12Texture* source, D3D12Texture* layer,
                      uint32_t sourceWidth, uint32_t sourceHeight, bool add);
    bool drawSunPost();
    // Where the sun's composite goes: at the picture's own size, drawn there ahead of the
    // window's draws and scaled onto the window by the nearest texel; into the window at its
    // own pixels; or nowhere, the plain picture shown in its place.
    enum class SunComposite : uint8_t { atPictureSize, intoWindow, refused };
    SunComposite composeSunAtPictureSize(const DisplayFit::Rect& shown, uint32_t outputSampler, DXGI_FORMAT format);
    // The composite drawn into the texture over the rectangle.
    bool drawSunComposite(D3D12Texture& into, const DisplayFit::Rect& out, uint32_t outputSampler);
    // The composite's target at the shown picture's own size in the window's format, made
    // again when either changes.
    [[nodiscard]] bool ensureCompositeAtPictureSize(uint32_t width, uint32_t height, DXGI_FORMAT format);
    // One full-screen triangle onto the target over the rectangle: no depth, the solid
    // raster, the blend and the programs set; the draw counted as failed when it cannot
    // commit, every texture slot emptied after it.
    void setFullScreenPass(D3D12Texture& target, const D3D12_RECT& rect, const D3D12Program* vertex,
                           const D3D12Program* pixel, const D3D12_BLEND_DESC& blend);
    bool drawFullScreen();
    // The debug views of the scene's depth (modern.depth with debug.depth_show) and of the
    // frame's motion (debug.motion_show) over the output rectangle, from the view kept under
    // the world on display; pictureScale when the picture drawn is a slot's own.
    LedgerRect displayRect() const;
    bool drawDepthShow(D3D12Texture& target, const DisplayFit::Rect& rect, bool pictureScale);
    bool drawMotionShow(D3D12Texture& target, const DisplayFit::Rect& rect, bool pictureScale);
    bool drawViewOver(D3D12Texture& target, const DisplayFit::Rect& rect, const InsetView::Kept& view,
                      const std::array<float, 4>& blit, const D3D12Program* vertex, const D3D12Program* pixel,
                      uint32_t slot, D3D12Texture& source);
    // The drawn frame's present: nothing until a frame is drawn; then its flags are taken
    // and submitFrame presents it.
    void present(const PresentAsk& ask);
    // The report of a topic of `renderer info`; any other topic gives the main report.
    std::string infoReport(const std::string& topic);
    // Reading it waits for the frames whose GPU times are pending.
    std::string mainReport();
    // The world's render scale as the upscaler's plan left it.
    RenderScale renderScale() const;
    // A region of a picture's first level read back at the bytes a pixel, rows top first
    // and packed; empty on success, else the reason's sentence. It waits for the GPU.
    std::string readRect(D3D12Texture& picture, uint32_t bytesPerPixel, const DisplayMap::TargetRect& region,
                         std::vector<uint8_t>& out);
    // `renderer info depth X Y`: the depth the world left at a console pixel, read through
    // the newest resolve that held it; `dumpdepth FILE`: the last resolve's depth as a
    // picture; `dumpmotion FILE`: the motion target over the last resolve's rectangle as
    // two floats a pixel.
    std::string depthAtPixel(float x, float y);
    std::string dumpDepth(const std::string& path);
    std::string dumpMotion(const std::string& path);
    // The depth plane of an index: 0 the main plane, 1 and 2 the wide picture's, which this
    // backend never makes; none when it is not made.
    D3D12Texture* planeAt(uint32_t index);
    // The plane a resolve went into (a picture slot's own, else its plane index's), or none
    // when it is gone.
    D3D12Texture* resolvedPlane(const ResolveRecord& record);
    // The frame's intake: what the host hands over once a console frame.
    void takeFrame(const FrameInput& input);
    // 0 nothing built, 1 video memory redrawn whole, 2 built without a new console frame,
    // 3 built continuing the previous frame.
    int hookScene(const FrameInput& input);
    void buildTakenFrame(const FrameInput& input);
    // The console's display area the frame is built for.
    ConsoleDisplay consoleDisplay() const;
    // A pose of the host's world between console frames: its stage taken by the scene.
    void takePose(const FrameInput& input);
    // A frame built over one never drawn shows its own world's rectangle, not the display's.
    void showOwnWorld();
    // The whole of video memory as a picture, after the stream of frames was broken.
    void redrawVideoMemory(const Gpu& published);
    void forgetFrame();
    // The frame's image textures go back to the pool, and the list is emptied.
    void returnImageTextures();
    // The host's side: whether the backend still prepares, and what it lends. The world
    // waits while its stage does (the ground, the atmosphere, the camera's exposure); the
    // sentence goes into the text when one is given.
    bool waitingReport(std::string* reason) const;
    // The forest's assets are held on their worker, not yet both loaded and taken over by
    // the ground renderer, while the ground is drawn and nothing stopped the forest.
    bool forestAssetsLoading() const;
    bool busy(std::string* reason);
    void workOffModels();

    // Carries the world's own set into the picture's targets (a frame step after the world
    // and the models are drawn); nothing without the world's set or the picture's depth.
    void resolveWorld(const WorldResolveAsk& ask);
    // The frame's carry: the world's set made at the render scale when the frame may carry
    // its world, then the plan asked; true when the world is carried, the destination then
    // drawing the world into its set through the scaled map.
    bool decideCarry(const PictureResult& picture, FrameDestination& destination);
    // The walk's step: the carried world resolved into the picture, after which the frame
    // draws into the picture's own targets.
    void resolveCarriedWorld(FrameDestination& destination);
    // Draws the source into the target over the rectangle through the display rectangle
    // (x, y, width, height of the source shown), with the given pixel program or the plain
    // picture program, and the given output sampler (0: the fixed one); a draw the state
    // cannot commit is counted as failed.
    bool drawPicture(D3D12Texture& target, const D3D12_RECT& rect, D3D12Texture& source, const float displayRect[4],
                     const D3D12Program* pixel, uint32_t outputSampler = 0);

    // The frame's bindings: the destination and its display map, the viewport, the fixed
    // raster state, the console-draw programs and samplers, the view constants at b3, the
    // atmosphere's tables and the frame's view block at b0.
    void bindFrameConstants(const FrameDestination& destination = {});
    // The targets a frame's world is drawn into: its own picture's (the carry's, else the
    // picture slot's or, with MSAA, the main set's, in radiance when it is linear) or video
    // memory's mirror; the layer only where the picture has one.
    struct WorldTargets {
        D3D12Texture* colour = nullptr;
        D3D12Texture* layer = nullptr;
        D3D12Texture* depth = nullptr;
    };
    WorldTargets worldTargets(const FrameDestination& destination);
    void setDisplayViewport(const DisplayMap& map);
    // The 48-byte view block of the map at b0, the jitter taken off while the world is
    // carried; kept in frameBlock.
    void stageViewConstants(const DisplayMap& map, bool jitterApplies);
    // The view block stageViewConstants would stage for the map.
    std::array<float, 12> viewBlockFor(const DisplayMap& map, bool jitterApplies) const;
    void bindAtmosphere();
    // Stages count 40-byte records; nothing for none, or when they cannot be staged.
    void stageLightRecords(const void* records, uint32_t count);
    // Clears the depth and mask plane's depth (to 0), its stencil (to 0), or both.
    void clearDepthPlane(bool depth, bool stencil);

    // The frame's scan-out target: the interface picture when the host asks for one and it
    // can be had, else the back buffer.
    D3D12Texture& scanOutTarget(D3D12Texture& back);
    bool overlayTarget(void** target, uint32_t* width, uint32_t* height);

    // The picture's copy kept from each frame's scan-out read back, cropped to where the
    // host's interface shows the game when crop is asked.
    bool readPictureCopy(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, bool crop);

    // A rectangle of the console's picture (console pixels) copied for the batches of this
    // frame that sample it; none when it cannot be had.
    D3D12Texture* mirrorRectCopy(const int32_t rect[4]);
    D3D12ConsoleCopies::Mirror consoleMirror();

    // A console record with vertices: its words into the host copy of video memory, the
    // ledger told of what it covers, then its passes.
    void drawConsoleRecord(const ConsoleBatch& batch);
    void drawBatchRecord(const ConsoleBatch& batch);
    // One pass of a record, with the texture it samples or none.
    void drawConsoleBatch(const ConsoleBatch& batch, const BatchPass& pass, D3D12Texture* texture);
    // On a widened frame map, the pass drawn once through each map the wide view places
    // the batch by; the frame's view block staged again after.
    void drawWidened(const ConsoleBatch& batch, const BatchPass& pass);
    // The frame builder's 40-byte vertices as the draw state's vertex buffer.
    void stageBatchVertices();
    // What the shared frame code asks of the backend.
    bool ensureTarget(const TargetSize& size, std::string* error) override;
    bool ensureTargetAt(unsigned index, const TargetSize& size, std::string* error) override;
    bool copyTarget(int from, int to, std::string* error) override;
    const BackendTexture* findTexture(const ReplacementKey& key) override;
    const BackendTexture* findTextureById(uint32_t id) override;
    int addImage(const uint32_t* pixels, int width, int height) override;
    int textureHandle(const void* source, unsigned kind) override;
    void checkStageReady() override;
    void uploadGround() override;
    void refreshGround(const GroundChange& change) override;
    std::string startHudOverlay() override;

    // The frame's draw sequence, once a frame with the list open: the world the frame
    // draws, its picture, the ground's frame step and cascades, the batch vertices staged
    // and the walk of the batches in the title's order.
    void drawFrame();
    // Once a frame while the physical sky's atmosphere is ready: the tables whose inputs
    // changed rendered again (the transmittance with a new fit, the sky and the air with a
    // new fit or altitude, the surface's sky with a new fit or surface altitude), the sun
    // checked against the sky table until the stage marks it done, the sky records uploaded
    // when they change, and t50-t53 bound. The frame's targets and b3 are the caller's to
    // bind again. True when the tables were made and brought up to date this frame.
    bool updateAtmosphereTables();
    // The six drawn tables and the sky table's readback, made once (at once true when they
    // all exist, false with the tables' reason), a table made again replacing the old.
    [[nodiscard]] bool createAtmoTables();
    [[nodiscard]] bool makeAtmoTable(uint32_t width, uint32_t height, D3D12Texture& table);
    // The ground frame record of the current view, the settings it points at filled again.
    void makeGroundFrame(GroundFrame& out);
    // The world's and the forest's ray-tracing inputs, while the model pass prepares its
    // frame: the world's mesh worker started when the ground changed and its parts taken once
    // a frame serial, the four structures handed to the frame's top level, the ground and the
    // forest marked traced. The wishes from the settings and the device, or as given.
    RayWishInputs rayWishInputs(bool hasModels) const;
    void prepareWorldRays(D3D12ModelFrame& frame);
    void prepareWorldRays(D3D12ModelFrame& frame, const RayWishes& wishes, bool ready);
    // Once a frame after the ground's frame step: the stands' capture stepped with the
    // world's readiness, under the canopy's GPU span.
    void captureStands();
    // Once a frame after the world's picture is drawn: the due readings taken back into
    // the camera's exposure record and the picture metered into a free slot, while the
    // stage's environment asks for metering; the meter is marked absent otherwise.
    // How the device rounds into eight bits, measured once with the carry's programs.
    void probeEightBit();
    void meterExposure(D3D12Texture& picture);
    // The picture steps: the world drawn in radiance placed into its composed picture and
    // the mirror (its rates measured when renderer.vrs is on), and the frame's picture of
    // its own put into the mirror where the title drew its world, once a frame each. With no
    // record after the world, the mirror is left to the picture's placement, which covers the
    // same rectangle with the same pixels.
    void finishWorldStep(bool recordsFollow);
    void placeWorldInMirror(bool intoMirror);
    bool pictureCoversWorldInMirror() const;
    void placePictureInMirror();
    LedgerRect pictureRect() const;     // where the title drew the frame's world, else the display area
    D3D12_RECT pictureInMirror() const; // that rectangle in the mirror's pixels
    FramePassList::Tally passTally() const { return {drawState.draws, drawState.refused}; }
    void openPass(const char* name) { framePasses.open(name, passTally()); }
    void closePass() { framePasses.close(passTally()); }
    void carveGroundPasses();
    // The stage's ground is the tile stage's (the modern ground), not the built one.
    bool tileStage() const { return planes.options().terrainMode == TerrainMode::modern; }
    void uploadTiles();
    // The frame's record table brought to the tile stage's live palette: only while the
    // palette is on, the ground's word map is on the device and the palette's generation is
    // not the one held; a refused table records no generation, so the next frame tries again.
    void uploadRecordTable();
    bool drawModernGround();
    void drawGroundChunks(const D3D12Program* pixel);
    // The frame's view block made from the world camera's view record with its radiance
    // word (atmoTransport.w: 1 while the frame draws into its picture in radiance, the
    // physical path of the programs that read it, else 0), staged and bound at b3; its address.
    D3D12_GPU_VIRTUAL_ADDRESS setRadiance(bool on);
    // Whether the frame's view block says the frame draws in radiance now.
    bool inRadiance() const;
    // The model programs once, then the ray-query or the path programs once, each with
    // the model programs first.
    void createModelPrograms();
    void createRayQueryPrograms();
    void createPathPrograms();
    // Fills the frame for the current view; false with "not drawn: " and why.
    [[nodiscard]] bool prepareModelFrame(D3D12ModelFrame& frame, std::string& reason);
    // Frame steps: the trails (the frame's smoke, flames and streaks) once a frame when the
    // scene has any, and the models' top level built before the world passes when the
    // world's rays want it.
    void drawModelTrails();
    void buildModelTopLevelEarly();
    // The sea's reflections by ray, traced by the model pass into its ring before the ground
    // draws while they are wished; why the last asking frame's were not traced (empty when
    // they were), written to the log when it changes.
    void traceSeaReflections();
    // Once a frame: the world's depth resolved into the scene-depth plane with the view's
    // rows, and the motion drawn when a temporal pass needs it; true when resolved.
    bool drawMotionVectors();
    // The motion programs (vsMotion, psMotion, psMotionShow), made on the first call only:
    // true while they exist.
    [[nodiscard]] bool makeMotionPrograms();
    // The insets' rectangles of the motion target cleared to no motion: their pixels are
    // another camera's. Counted as a frame when any was cleared.
    void clearInsetMotion();
    void takeObjectModels();
    void clearDepthUnderStandIn();
    void lendCatalogue(ModelCatalogue* catalogue);
    // The frame's model steps: the world's view once a frame and each inset the title draws
    // after it, from the frame's object models; the frame's bindings are put back after
    // each. The world's text says why none drew, the
    // inset's line what the last inset drew.
    void drawWorldModels();
    void drawInsetModels(uint32_t inset);
    bool modelsMotionAsked() const;
    void bindModelViewConstants(); // the atmosphere and the frame's view record at b3
    // The models the world's view shows, of those the frame prepared: the other look's left out.
    const std::vector<PlacedModelView>& worldViewModels(const D3D12ModelFrame& frame);
    void decideShadingRates(bool vrsOn, bool advancedWorld);
    // The shading-rate programs (csVrsStep, csVrsRate), made on the first call only and
    // handed to the rate measurement, or their failure: true while they exist.
    bool makeVrsPrograms();
    void measureShadingRates(D3D12Texture& picture, uint64_t serial, float vrsLevels);
    // Draws the stage's HUD for the layout onto the target; nothing when the layout is
    // empty, the overlay has not started or the stage declines.
    void drawHud(HudStage& stage, const CanvasLayout& layout, D3D12Texture& target, uint32_t width, uint32_t height,
                 bool alone);
    // The HUD's two halves, so that the target's own draws and the HUD's composite can be one
    // rendering of it: the stage prepared and its planes drawn for a target of the size under
    // the HUD's span (false when drawHud would draw nothing; `alone` as the stage drew it),
    // then those planes composited onto the target, cleared to black first when alone.
    [[nodiscard]] bool drawHudPlanes(HudStage& stage, const CanvasLayout& layout, uint32_t width, uint32_t height,
                                     bool& alone);
    void compositeHud(D3D12Texture& target, bool alone);
    // Lets the attached host interface draw into the target over the window's size, on the
    // frame's list, and keeps a copy of what it drew; the backdrop first when asked.
    void drawHostInterface(D3D12Texture& target, bool clearFirst);
    // DLSS's evaluation of the carried world: its output placed into the destination's
    // rectangle from the world's source rectangle; false with the evaluation's note, and
    // the resolve then carries the world itself.
    [[nodiscard]] bool evaluateUpscaler(D3D12Texture& destination, const D3D12_RECT& destinationRect,
                                        const D3D12_RECT& sourceRect);
    // What the frame hands the evaluation: its serials and targets, jitter and history,
    // views, exposure and Ray Reconstruction's guides.
    UpscalerFrame upscalerFrame();

    // Ray Reconstruction's guides: decided, made and bound once a frame before the world's
    // passes; whether the model passes' guide-writing twins exist; the report's line; and
    // `renderer info dumpguides PREFIX`.
    void prepareRayReconstructionGuides();
    bool hasGuidePrograms() const;
    std::string describeRayReconstructionGuides() const;
    std::string dumpGuides(const std::string& prefix);
    // The guide-writing twins of the world's surface programs and of the models' psModel,
    // made once the frame asks for Ray Reconstruction and registered with the draw state.
    [[nodiscard]] bool makeRrPrograms();

private:
    // The device tests' look inside the hub.
    friend struct D3D12HubProbe;
    // The frame walk's steps and the passes around DLSS, each driving the hub's steps.
    class WalkSteps;
    class UpscalerSteps;

    // The hub's own steps, which only its methods call.
    // The chain's buffers let go, and with them the picture's copy of the window.
    void releaseBackBuffers();
    // Remakes the chain when the kind asked differs from the one in force.
    void applyChainKind();
    // The surface window and the chain's buffers follow the host window's client size.
    void followWindowSize();
    // Scan-out's first steps: the multi-sampled mirror resolved when drawn since its last
    // resolve, and the changed rectangle of the console's words uploaded, then emptied.
    void resolveMirror();
    void uploadConsoleWords();
    // The present of a drawn frame and what follows it: the put-off frame drawn after it
    // when drawAfter, the present timings, the frame number and the pipeline list.
    void submitFrame(const PresentAsk& ask, bool drawAfter);
    // A console frame that draws nothing into the displayed area, over a published frame's
    // display, waits for the present of the picture on display: drawPutOffFrame then draws
    // it and submits its list.
    bool canDrawAfterPresent() const;
    void drawPutOffFrame();
    // The main report's DLSS lines: its state, what it drew and Ray Reconstruction's asks.
    std::string dlssLines(const RendererOptions& options) const;
    // Whether the display area is a picture the frame pictures hold, and whether the frame
    // draws motion vectors (asked for, shown or wanted by a running DLSS, over a depth).
    bool displayIsHeldPicture() const;
    bool motionVectorsOn() const;
    // `renderer info d3d12`: the device layer's and the draw state's account.
    std::string deviceReport();
    // `renderer info rtdepth [world|forest]` and `cache [reset]`: the check asked, and its report.
    std::string askRtDepthDump(const std::string& topic);
    std::string radianceCacheTopic(bool reset);
    // "dxil" or "dxbc": the programs' kind; `renderer info shaders`: every program made.
    std::string shaderMode() const;
    std::string shadersReport() const;
    // The display output the window lies on, one line.
    std::string outputReport() const;
    // `renderer info dumpmask PATH`: the mask bit of the frame's depth-stencil plane as a
    // PGM picture, and the answer's sentence.
    std::string dumpMask(const std::string& path);
    // `renderer info dumpset PATH` (the upscaler's set) or `dumpmirror PATH` (the video
    // memory's mirror) over the last frame's display area; `dumpvrs PATH`: the shading-rate
    // image one grey pixel a tile, its counts kept for the report.
    std::string dumpSet(const std::string& path, bool mirror);
    std::string dumpShadingRates(const std::string& path);
    // The carry's ten programs, made on the first call; false with the failure after.
    [[nodiscard]] bool makeUpscalePrograms(std::string* reason);
    // The world's set at the size, samples and colour format, in the depth plane's formats.
    [[nodiscard]] bool makeWorldSet(uint32_t width, uint32_t height, uint32_t samples, DXGI_FORMAT colour,
                                    std::string* error);
    void releaseCarry();
    // The world's set cleared for the frame: colour, layer, depth and stencil.
    void startCarry();
    // The world's multi-sampled colour and layer resolved into the view's targets where
    // they match them in size and format; a pair that does not is counted.
    void resolveCarry(D3D12Texture& colour, D3D12Texture* mask);
    // The map a frame's draws into that destination go by.
    DisplayMap drawnMap(const FrameDestination& destination) const;
    // A copy inside video memory at an internal scale above 1, redrawn from the mirror's
    // source area; false when the record is to be drawn the ordinary way.
    bool drawFeedbackBatch(const ConsoleBatch& batch);
    // The picture a record samples as drawn earlier: the picture slot that holds its
    // rectangle (not the slot drawn now), else a copy of the mirror; its map into `map`.
    D3D12Texture* heldPictureFor(const ConsoleBatch& batch, DisplayMap& map);
    // The city's parts from the stage's ground, after the ground's own.
    void uploadCityParts(const TerrainStage& stage);
    // One full-screen draw of a table program into a table (and a second target).
    void renderAtmosphereTable(const D3D12Program* program, D3D12Texture& table, uint32_t width, uint32_t height,
                               D3D12Texture* second);
    // The sky records into t6's table, remade when their row count changes.
    void uploadSkyTable();
    // The frame's part in the layer plane: collected when the frame draws in radiance or
    // the sun's stages want the layer, cleared at the frame's start (whole unless collected
    // the frame before) and resolved after the picture is finished. A clear not whole covers
    // only the rectangle this frame draws into.
    void clearLayerPlane(bool whole);
    void startLayerCollection(bool radiance, bool drawsAnything);
    void endLayerCollection(bool drawsAnything);
    // The ground frame record's share of the sea's reflections by ray: while wished, the
    // reach and the parts, and the model pass's map when it was made for this frame serial.
    void handSeaOver(GroundFrame& out);
    // The frame's smoke records from the resolve's models and the lamp streaks of the stage
    // that drove the frame (the resolve's own without one), once a frame is built.
    void takeFrameEffects(const StageFrame* stage);
    // The motion target over the scene depth: the camera's motion for every pixel of the
    // rectangle, then the models' own; the rows are the view as drawn.
    void drawModelMotion(D3D12Texture& sceneDepthPlane, const D3D12_RECT& rect, D3D12_GPU_VIRTUAL_ADDRESS sceneBlock,
                         ViewRows& rows, uint32_t width, uint32_t height);
    // The eight bases the twins stand beside, in the twins' order (null where not made).
    std::array<const D3D12Program*, D3D12RrPrograms::baseCount> rrBases() const;

    // The report's parts: why the advanced ground is not drawn (its device objects refused,
    // its upload refused, else the stage's own reason; empty while it is drawn) and what
    // became of the forest's CPU assets.
    std::string groundNote() const;
    std::string treeAssetsText() const;
    // The topics' parts: the linear targets written raw into a folder, the sources of the
    // words both backends answer, the frame's batches as the walk drew them and the
    // adapter's own memory.
    std::string dumpLinear(const std::string& folder);
    InfoWordSources sharedSources();
    BatchListing batchFrame() const;
    std::optional<plat::gfx::VideoMemoryInfo> adapterLocalMemory() const;
    // Whether the frame draws into the mirror of video memory rather than a picture of its own.
    bool drawsIntoMirror() const;

    // The executor the device's work runs on, declared first so that it goes last: every
    // resource of the device is let go while it is still installed, and none is copied
    // back to the host as it leaves.
    D3D12ExecutorSeat executorSeat;

    // The advanced sun's post chain: its stages, planes and programs.
    D3D12SunPost sunPost;
    uint64_t depthViewsDrawn = 0;
    uint64_t motionViewsDrawn = 0;

    // Each depth check's last result by its target, kept across asks.
    std::array<std::string, kRtCheckTargets> rtDepthTexts;
    std::string cacheCountsText; // the radiance cache's last counts line
    // How the device rounds into eight bits, once measured.
    RoundingRecord rounding;
    ResolveRecords depthResolves;

    uint64_t carryResolvesRefused = 0;

    FrameWalk frameWalk;
    uint64_t walkedBuild = 0; // the build whose batches the walk last drew
    D3D12BatchCounts batchCounts;
    D3D12Texture blankTexture;    // what a pass without a texture samples
    bool frameAtmosphere = false; // the frame draws the stage's atmosphere
    LedgerRect worldRect{};       // the rectangle the frame draws its world into; none yet

    std::unique_ptr<BackendSettings> settings;
    std::unique_ptr<RendererHost> optionsSource; // never null: defaults without one
    TitleModule* title = nullptr;
    // The modern frame's state shared with the other backend, and what builds each frame
    // from the console's; they go last, after every device object.
    SceneResolve resolve;
    ConsoleFrameBuilder builder;
    std::unique_ptr<plat::gfx::D3d12Entry> entry;
    std::filesystem::path cacheFolder;
    std::filesystem::path programFolder;
    // The shader log whose define lines both backends put in front of their programs: the
    // host's, or this renderer's own when none was shared.
    std::shared_ptr<ShaderLog> shaderLog = std::make_shared<ShaderLog>();

    plat::Window* hostWindow = nullptr;
    PresentWindow surface;
    D3D12Gpu gpu;
    StreamlineLink streamline;
    D3D12DeviceMaker maker;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12ProgramSet programSet;
    D3D12FixedStates fixedStates;
    // Draws the lower levels of the world's textures; given its programs with the device.
    D3D12MipChain mipChain;
    // The advanced ground's programs, made on the first readiness check, and the ground
    // renderer, whose device objects are made with them.
    WorldPrograms worldPrograms;
    D3D12Terrain terrain;
    std::string terrainReason; // why its device objects were refused
    // The forest's assets, made on a worker from the readiness check after the ground
    // renderer's device objects, and the forest's device objects made from them once.
    TreeAssetsSlot trees;
    std::function<TreeAssets()> makeTrees = loadTreeAssets;
    D3D12ForestObjects forest;
    std::string forestReason; // why the forest's objects were refused
    // The ground's last upload (its milliseconds and refusal) and its patches since.
    double groundUploadMs = 0;
    std::string groundUploadError;
    GroundPatchRecord groundPatches;

    struct WorldRays {
        std::array<const D3D12Texture*, 4> list{}; // the structures that exist, in part order
        bool listed = false;                       // the world's meshes were asked this frame
        bool groundTraced = false;
        bool forestOn = false;
        bool forestTraced = false;
        uint64_t serial = UINT64_MAX; // the frame serial last handed to the structures
        uint64_t starts = 0;          // the mesh worker's starts
        std::string forestReason;     // why the forest's rays are off
    } worldRays;
    FrameDestination frameDestination; // the frame's picture, as drawFrame laid it out
    bool frameRadiance = false;        // the world is still to be placed from radiance
    bool pictureToPlace = false;       // the frame's own picture is still to be placed
    uint64_t worldsPlaced = 0;
    uint64_t picturesPlaced = 0;
    KeptPictureViews keptViews; // the view records of the pictures drawn in radiance
    // The frame's CPU steps, marked from each frame's end (and again for a draw put off
    // until after its present).
    FrameSteps frameSteps;
    // The passes the frame ran, each opened and closed at the draw state's tallies: the
    // report's pass list.
    FramePassList framePasses;
    // The modern ground: the tile stage's tile set on the device (uploadTiles takes it from
    // the stage), and its pass at the ground's batch (false when it drew nothing), which
    // draws the frame's chunks with the given pixel program in each of its passes.
    D3D12TileGround tileGround;
    D3D12ModernGround modernGround;
    TerrainPassSettings groundSettings;
    bool advancedWorld = false;     // the frame draws the ground renderer's world
    uint64_t groundFrames = 0;      // ground frames drawn at their batch
    uint64_t picturesStarted = 0;   // frames that started a picture of their own
    uint64_t picturesContinued = 0; // of them, those that painted over a held picture
    D3D12FrameRecords frameRecords;
    D3D12FrameHistory history;
    // The steps of the title's world the frame was drawn between, and its camera's shot; a
    // change of shot restarts the history.
    StageFrame::Interpolation titleSteps;
    D3D12Planes planes{gpu};
    D3D12PictureTargets pictureTargets{gpu, planes};
    ReflexPacer reflex;
    D3D12DrawState drawState{gpu, pipelines};
    DisplayMap frameMap;
    // The world camera's view record (the frame's Atmo block as the sky made it, filled as
    // each frame starts) and the frame's view block at b3: that record with its radiance word.
    std::array<uint8_t, 560> worldView{};
    std::array<uint8_t, 560> viewConstants{};
    std::array<float, 12> frameBlock{}; // the view block last staged at b0
    bool frameBlockJitters = false;     // it was staged with the jitter applied
    AtmosphereTables atmosphere;
    D3D12_GPU_VIRTUAL_ADDRESS lightRecords = 0;
    uint32_t lightRecordBytes = 0;
    bool mirrorNeedsResolve = false;
    // The model pass; none until one is given, and then the packages wait in the queues.
    std::unique_ptr<D3D12ModelLink> modelPass;

    std::string seaReason; // why the last asking frame's sea reflections were not traced
    // The models' side of the frame: the pass that draws them (made with its first
    // programs), the assets queued ahead of need, the camera the frame's steps project
    // them by, and the frame's motion with the camera's history.
    std::unique_ptr<D3D12ModelPass> models;
    CameraSource modelCamera;
    D3D12MotionRecord motion;
    D3D12SceneDepthStep sceneDepth;
    D3D12FixedPrograms motionPrograms{D3D12FixedPrograms::motionEntries()};
    D3D12FrameEffects frameEffects; // the scene's smoke, flames and streaks this frame
    bool modelTrailsDrawn = false;  // cleared at each frame's start
    bool worldRaysWantModels = false;
    // The title's objects the scene placed through the host's catalogue, taken after each
    // build (while a catalogue is lent) and drawn by the model pass; the lend, and taking it
    // back with none.
    D3D12ObjectModels objectModels;
    D3D12FrameLamps frameLamps; // the lamps the objects carried, taken with them
    // Where the built frame's models stand in the title's drawing, taken with them: the walk
    // draws them there, the depth under their draws' box cleared first.
    ModelStandIn standIn;
    // What the model steps keep of the views they drew: cleared at each frame's start.
    D3D12ModelViews modelViews;
    D3D12HostUiRecord hostUi;

    // The swap chain with its buffers, the state of its presents and their count.
    D3D12Chain chain{gpu};
    GpuTiming timing;
    D3D12GpuClock gpuClock; // made ready at a frame's end, once a device exists
    PresentTimings frameTimes;
    uint64_t scanOutDraws = 0;    // pictures the scan-out drew onto its target
    uint64_t scanOutClears = 0;   // targets it cleared first, where its picture left some uncovered
    DisplayFit::Rect shownRect{}; // where the last scan-out put the display's picture

    bool worldDrawn = false;
    // The host's settle: asked, running, and the presents since it restarted the history.
    UpscalerSettle settleState;
    // The frame's world as the host's settle asks it: set afresh by each world draw.
    D3D12WorldSettle worldSettle;

    // Model packages to upload, each once, and packages loaded elsewhere to take in; they
    // wait until the host lends their models and the model pass exists, then go to the pass's
    // queue of models.
    std::set<const void*> knownPackages;
    ModelPackageList packagesToUpload;
    ModelPackageList packagesLoaded;
    const ModelPackageViews* packageViews = nullptr;

    // The frame taken: the display, the host interface's ask, and what is kept of the
    // console until forgetFrame.
    struct Display {
        int32_t x = 0, y = 0, width = 320, height = 240;
        bool colour24 = false, interlace = false, published = false, off = false;
    };
    Display display;
    bool held = false; // the frame showed a picture of the host's instead of the game
    // The host interface's asks of the frame, its draw and the picture the game goes into
    // when the interface shows it inside itself.
    D3D12HostInterface hostInterface;
    // The film's planes, the game's pixels kept over it, what the scan-out keeps of the film
    // from refresh to refresh and the refreshes that showed it.
    D3D12MovieTextures movieTextures;
    // The console frames taken, hooked and built, the frame drawn waiting for its present,
    // and their counts.
    D3D12FrameFlow frameFlow;
    uint64_t drawFailures = 0; // the backend's own draws the draw state would not commit
    const Gpu* publishedFrame = nullptr;
    const SceneCapture* hookedCapture = nullptr;
    // The console's textures, the pictures the frame made with the records its lookups
    // handed out, and what makes replacements.
    ConsoleTextureCache<std::shared_ptr<D3D12Texture>> textureCache;
    ReplacementSource replacements;
    D3D12FrameImages frameImages;
    // The console's video memory as taken at the last redraw and written since (zero before
    // the first), with the rectangle changed since the scan-out last uploaded it.
    VramHostCopy consoleWords;
    D3D12Texture vramTexture; // the console's raw words, R16_UINT 1024×512
    // The world's picture: the frame's plan, the world's own set, the carry passes and
    // Ray Reconstruction's side passes.
    UpscalePlan upscalePlan;
    WorldCarry worldCarry;
    UpscaleSet upscaleSet;
    D3D12RrPasses rrPasses;
    D3D12ConsoleCopies consoleCopies{gpu};
    D3D12ExposureMeter exposureMeter;
    // Variable-rate shading: the frame's decision, taken at its start, and the rate image
    // measured from the finished world picture (programs made on first need) with the
    // frame's view block, for the next frame's ground.
    D3D12RateState rateState;
    D3D12ShadingRates shadingRates;
    D3D12FixedPrograms ratePrograms{D3D12FixedPrograms::shadingRateEntries()};
    // The recreated HUD's pass, started by the first startHudOverlay.
    D3D12HudPass hud{gpu};

    // The picture's copy kept from each frame's scan-out and the window the host's
    // interface composed, with their reads.
    D3D12PictureReads pictureReads;

    D3D12UpscalerEval upscalerEval;
    uint32_t noiseSeed = 0; // Ray Reconstruction's noise pass, one on each pass
    D3D12RrGuides rrGuides;
    D3D12RrPrograms rrPrograms;
};

} // namespace qv
