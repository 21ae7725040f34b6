#pragma once
// The Direct3D 11 backend's hub: the window pair, the device group and the programs and
// states made with it, and the objects of each concern (the chain, the planes and picture
// targets, the frame record, the console draw, the model pass and its views, the ground,
// the HUD, the sky and the sun), with the frame's steps that drive them and its reports.
// All of its state is private: the renderer reaches it through the hub's verbs, the
// frame-building side of the shared frame code through ConsoleFrameBackend.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/gfx/shader_blob.h"
#include "platform/window.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d11/device/d3d11_chain.h"
#include "render/d3d11/device/d3d11_console_copies.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/d3d11/device/d3d11_device_states.h"
#include "render/d3d11/device/d3d11_offscreen_output.h"
#include "render/d3d11/device/d3d11_profile_textures.h"
#include "render/d3d11/frame/d3d11_console_draw.h"
#include "render/d3d11/frame/d3d11_console_run.h"
#include "render/d3d11/frame/d3d11_frame_record.h"
#include "render/d3d11/frame/d3d11_mirror_planes.h"
#include "render/d3d11/frame/d3d11_picture_targets.h"
#include "render/d3d11/ground/d3d11_ground.h"
#include "render/d3d11/hud/d3d11_hud.h"
#include "render/d3d11/model/d3d11_model_door.h"
#include "render/d3d11/model/d3d11_model_views.h"
#include "render/d3d11/movie/d3d11_movie_textures.h"
#include "render/d3d11/sky/d3d11_sky_tables.h"
#include "render/d3d11/sun/d3d11_layer_planes.h"
#include "render/d3d11/sun/d3d11_sun_show.h"
#include "render/display/display_fit.h"
#include "render/display/inset_view.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/scene_resolve.h"
#include "render/movie/scan_out_plan.h"
#include "render/pass_prep/ground_pass.h"
#include "render/pictures/console_texture_cache.h"
#include "render/pictures/replacement_source.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_state.h"
#include "render/present/present_timings.h"
#include "render/present/present_window.h"
#include "render/present/scale_fit.h"
#include "render/present/software_defaults.h"
#include "render/reports/resolve_records.h"
#include "render/shaders/shader_log.h"
#include "render/sun/sun_show.h"
#include "world/atmosphere/atmo_gpu.h"
#include "world/atmosphere/atmo_table_watch.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/renderer_host.h"
#include "world/render_settings/renderer_options.h"
#include "world/render_settings/texture_filter_warning.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace qv::plat::gfx {
class VulkanExecutor;
} // namespace qv::plat::gfx

namespace qv {

struct BatchPass;
class HostWorld;
class ModelCatalogue;
struct SpriteProfile;
struct CanvasLayout;
struct DisplayPlan;
struct TileGround;
struct InfoWordSources;
struct ViewRect;
struct ResolveRecord;

// The constant block the blit programs (scan-out, depth view, the frame's copies) read.
inline constexpr uint32_t kBlitBlock = 2;

struct D3D11Renderer::Impl final : public ConsoleFrameBackend, public D3D11GroundFace::Steps {
    Impl(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
         TitleModule* titleModule, std::shared_ptr<ShaderLog> shaderLog, FactoryMaker makeFactory);
    ~Impl() override;

private:
    // The executor that runs the device's work on Vulkan, installed while the device lives
    // (none when "renderer.executor" is off or there is no Vulkan device), and the device
    // it is installed into, held while the scope lasts. Declared first so that they go
    // last: every resource of the device is let go while the executor is still installed,
    // and none is copied back to the host as it leaves.
    plat::gfx::Ref<plat::gfx::D3d11Device> executorDevice;
    std::unique_ptr<plat::gfx::VulkanExecutor> executor;
    std::unique_ptr<plat::gfx::D3d11ExecutorScope> executorScope;

    // Why the scale in force is not the asked one (empty when it is).
    std::string targetStatus;
    // The defaults a device that draws on the CPU takes for what the settings leave open.
    // The folder's trees' reach, but not the waves' (its spectrum is made at its own side) nor
    // the folder ground's passes of its own (its cascades keep their side; no depth passes);
    // the recreated HUD's samples, which its overlay draws and composes at every sample.
    SoftwareDefaults softwareDefaults{{.transformsWaves = false, .drawsFolderGround = false, .keepsHudSamples = false}};
    // Settings and the owner's shader log.
    std::unique_ptr<BackendSettings> settings;
    ShaderLogHandle shaders;
    // The scene-depth pass and the views its depth was drawn under.
    SceneDepthPass sceneDepth;
    // Where each resolve of the world's depth went, for the depth probe and dump.
    ResolveRecords depthResolves;
    // The physical sky's tables.
    D3D11SkyTables skyTables;
    // The recreated HUD's pass, started by the first startHudOverlay with a device.
    D3D11Hud hud;
    // The device group: the device, whether an adapter was asked for, and its memory.
    plat::gfx::Ref<plat::gfx::D3d11Device> device;
    bool adapterAsked = false;
    uint64_t adapterMb = 0;
    // The programs, blocks and states made with the device.
    D3D11DeviceStates states;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> rawPlane; // the console's video memory, 16-bit words
    // The GPU clock; its queries are made at the first end of frame that finds a device.
    D3D11GpuClock gpuClock;
    // The layer effects of the frame on display, worked out at each end of frame.
    SunShowStages showStages;
    // The advanced sun's passes, counters and this frame's composite inputs.
    D3D11SunShowState sunShow;
    // Set by the frame drawing when this frame's layers were collected in the layer plane.
    bool layerCollected = false;
    // The rectangle (x0, y0, x1, y1) the built frame draws its world into.
    LedgerRect worldRect{0, 0, 1024, 512};
    // The GPU-frame wait.
    GpuFrameWait gpuWait;
    // The console's display rectangle (the monitor's refresh is the present state's).
    int32_t displayX = 0, displayY = 0, displayWidth = 320, displayHeight = 240;
    bool displayColour24 = false;
    // The console's textures as this device's textures, kept from frame to frame.
    ConsoleTextureCache<D3D11ConsoleTexture> textureCache;
    // The scene step: the frame builder, the frame counter (every input that reaches the
    // builder or the hook) and the mirror's reseeds.
    ConsoleFrameBuilder builder;
    uint64_t frameCounter = 0;
    uint64_t reseeds = 0;
    // The frame's own images, its vertex buffer, the Frame block uploaded last, the blank
    // texel and the draws' counts.
    D3D11ConsoleDraw consoleDraw;
    // The frame drawing: the map of its own picture, its flags and the plan of its picture.
    DisplayMap ownMap;
    bool ownPicture = false;
    uint32_t ownSlot = 0; // the picture slot the frame draws into, 0 or 1
    // The frame's models as the frame building handed them, what the model steps placed of
    // them and the blocks they filled this frame, their turns and lines.
    D3D11ModelViews modelViews;
    // The planes that mirror the console's video memory at the internal scale.
    D3D11MirrorPlanes planes;
    // The layer plane the frame's layers are collected in, with the bloom chain and shaft
    // buffer at the bloom base.
    D3D11LayerPlanes layerPlanes;
    // The targets a picture of the frame's own is drawn into, and its two slots.
    D3D11PictureTargets pictureTargets;
    // The advanced world's ground: its programs and fixed objects, the forest, the ground's
    // and the city's uploads, the wave spectrum, the tile set and the passes that draw them.
    D3D11Ground ground;

    // The scene the frame resolves.
    SceneResolve scene;
    // The window the device draws into.
    PresentWindow presentWindow;
    // The device's context.
    plat::gfx::Ref<plat::gfx::D3d11Context> context;
    // The swap chain, its back buffer and its present state.
    D3D11Chain chain;
    // The timing ledger over the GPU clock.
    GpuTiming gpuTiming;
    // The renderer's options.
    RendererOptions options;
    // The frame in hand and the frames so far: the input's asks, the frame waiting to be
    // drawn and whether it is quiet, the end of frame the present takes, the counts.
    D3D11FrameRecord frameRecord;
    // The CPU time of each presented frame, by phase.
    PresentTimings presentTimings;
    // The model pass: its packages, programs and the frame's draws.
    D3D11ModelPass modelPass;

public:
    // The renderer's side: the scene bound to the options and the title with what this
    // backend draws of it, the stage folders, the title's rules, the model packages and
    // their views, the window shown and hidden, the context flushed and the present counts.
    void bindScene(TitleModule* titleModule);
    void readStagesFrom(StageFolderSource& folders);
    void takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures);
    void addModels(const ModelPackageList& packages);
    void takeModels(const ModelPackageList& packages);
    void lendPackageViews(const ModelPackageViews* views);
    void show();
    void hide();
    void flush();
    void setModernWorld(bool on);
    PresentStats presentStats() const;
    // Whether the frame is drawn as a widened picture of the world.
    bool drawsWidePicture() const { return options.modernTerrainPicture(); }
    // The frame record: the frames so far and their build and draw times.
    const D3D11FrameRecord& frames() const { return frameRecord; }

    // The run's stop, handed to the executor now and as it opens.
    void lendWaitStop(plat::gfx::DeviceWaitStop* stop);

    // start and stop, and the window they make.
    [[nodiscard]] bool start(plat::Window* window, std::string& reason);
    void stop();
    void readRefreshRate();

    // The device and everything made with it.
    [[nodiscard]] bool createDevice(std::string* error);
    [[nodiscard]] bool compileShader(uint8_t kind, const char* entry, const char* target,
                                     plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* error) const override;
    // Compiles and makes the device's programs; the console vertex program's bytes stay in
    // consoleVertex for its input layout.
    [[nodiscard]] bool makePrograms(plat::gfx::Ref<plat::gfx::ShaderBlob>& consoleVertex, std::string* error);
    void makeStates();
    [[nodiscard]] bool makeRawPlane(std::string* error);

    // The swap chain.
    [[nodiscard]] bool createSwapChain(int32_t kind, plat::gfx::DxgiFactory& factory);
    [[nodiscard]] bool makeBackBufferView(std::string* error);
    void releaseBackBuffer();
    void remakeSwapChain();
    void resizeSwapChain();
    void presentFrame(const PresentAsk& ask, bool drawAfterPresent);
    [[nodiscard]] bool waitForRoom(double milliseconds);
    [[nodiscard]] bool waitForGpu(double milliseconds);
    PresentCaps presentCaps() const;

    // `renderer info`: the topic its words name, or the whole report. It never fails: every
    // failure is a sentence in the text.
    std::string rendererInfoCommand(const std::string& text);

    // The sun's final composite. applySunShow: true when it is to use the post program with
    // this frame's bloom and shafts (kept in the sun show record); false, drawing nothing,
    // when the sun is not advanced, the display is 24-bit, no stage has anything to add
    // (counted), or the layer is neither collected this frame nor a held picture, or its
    // planes cannot be made. drawSunComposite: the composite into the output rectangle
    // (x, y, width, height) of the target (the post block's origin at its corner), after
    // applySunShow answered true; false when it cannot draw.
    bool applySunShow();
    bool drawSunComposite(plat::gfx::D3d11RenderTargetView& target, int32_t x, int32_t y, uint32_t width,
                          uint32_t height);

    // The frame.
    void takeFrame(const FrameInput& input);
    void endFrame();
    void present(const PresentAsk& ask);
    bool prerender();
    // Whether there is a swap chain, after one more try to make it for the kind asked for.
    bool chainAfterRetry();
    bool deviceLost() const { return chain.failed(); }
    [[nodiscard]] bool readBack(plat::gfx::D3d11Texture2D& copy, uint32_t width, uint32_t height, int32_t x, int32_t y,
                                std::vector<uint32_t>& pixels);
    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    // Where the frame's drawing lands until the frame targets exist: the back buffer,
    // cleared.
    void scanOut();
    // The sun body of the picture on display, or an empty record.
    const SunBodyRecord& displayedFrameRecord() const;
    // The console display rectangle in video memory.
    LedgerRect displayRect() const { return {displayX, displayY, displayX + displayWidth, displayY + displayHeight}; }
    void updateShowStages();

    // Steps of the frame that the frame targets, the scene step, the texture cache and the
    // frame drawing fill in.
    void setupTargets();
    // The output's size: the back buffer's, or the host's asked size when it fits inside
    // the back buffer or the picture is drawn offscreen.
    std::pair<uint32_t, uint32_t> outputSize() const;
    // The most samples both the colour and a depth format of the planes can be drawn with,
    // probed once per device.
    uint32_t largestSampleCount();
    // 0 nothing built, 1 the console's video memory taken afresh, 2 a frame built for a
    // movie or without a console frame, 3 a console frame built in sequence.
    int takeScene(const FrameInput& input);
    // A pose between console frames, drawn at the next present: the frame built last with its
    // models as it placed them, shown where the frame drew its world.
    void takePose(const FrameInput& input);
    // Hooks the console texture cache's per-command function on the capture.
    void hookScene(SceneCapture* capture);
    // Runs the frame builder for the input.
    void buildFrame(const FrameInput& input);
    // The console's display area the frame is built for.
    ConsoleDisplay consoleDisplay() const;
    // The frame's placed object models and their camera into the models handed over, when the
    // host lent the scene a catalogue; without one they stay as they were given.
    void takeObjectModels();
    // The streaks of the camera's view of the stage that drives the frame (none: the
    // resolve's), with the atlas their textured ones read, into the models handed over.
    void takeFrameStreaks(const StageFrame* stage);
    // The lamps of the stage that drives the frame as the models' point lights: a console
    // frame's are those of the host world's last step while it draws (else the resolve's).
    void takeStageLights(const StageFrame* stage);
    // The host world's stage while its last step drew the world; null otherwise.
    const StageFrame* drawnWorldStage() const;
    // The metres of a unit of the drawn world: the title's newest step's, else those of its
    // first drawn body's package; 0 when neither says.
    double worldMetresPerUnit() const;
    // The host's catalogue the scene places the title's objects through; none takes it back.
    void lendCatalogue(ModelCatalogue* catalogue);
    // The host's side of the modern world, read from frame to frame.
    void lendWorld(const HostWorld& world) { hostWorld = &world; }
    // Draws the whole of video memory into the mirror at the internal scale, its mask bits
    // into the stencil.
    void reseedMirror(const Gpu& gpu);
    void drawFrame();
    // The frame drawing's steps: the console state and its view, the blocks and vertices,
    // the batches and their passes, and the frame's own picture left.
    void bindConsoleState() override;
    void setFrameConstants(const DisplayMap& map) override;
    void uploadBuffer(plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length) override;
    void uploadVertices();
    void drawBatch(const ConsoleBatch& batch, bool mayJoin = false);
    void drawConsoleBatch(const ConsoleBatch& batch, const BatchPass& pass, plat::gfx::D3d11ShaderResourceView* texture,
                          bool mayJoin = false);
    // The run of joined console draws drawn, before any other work of the device.
    void drawConsoleRun();
    // Framebuffer feedback: the picture a batch that reads an earlier picture samples, with
    // the transform into it (fbMap); null when there is none.
    plat::gfx::D3d11ShaderResourceView* feedbackPicture(const ConsoleBatch& batch, std::array<float, 4>& fbMap);
    // The mirror's pixels of the rectangle at the internal scale, copied once a frame and
    // rectangle; null without a mirror or for an empty rectangle.
    plat::gfx::D3d11ShaderResourceView* copyFrameRect(const LedgerRect& rect);
    // A batch drawn into a widened picture: rated by how it meets the display's columns and
    // drawn through the pieces its rating gives.
    void drawWidened(const ConsoleBatch& batch, const BatchPass& pass);
    // The 2D path of one batch: its words into video memory, the ledger's pictures it
    // covers, and where it is drawn.
    void drawTwoD(const ConsoleBatch& batch);
    // The scene's depth cleared, the own picture's as well while the frame draws one, so what
    // follows is drawn over what came before as the console draws it.
    void clearSceneDepth();
    bool replayCopyAtScale(const ConsoleBatch& batch);
    void leaveOwnTarget();
    void blitPicture(plat::gfx::D3d11RenderTargetView* target, const plat::gfx::D3d11Viewport& viewport,
                     const plat::gfx::D3d11Rect& scissor, plat::gfx::D3d11ShaderResourceView* picture,
                     const std::array<float, 4>& blit);
    void resolveMsaa();
    // The sampler the scan-out reads the picture through, by "display.output_filter".
    plat::gfx::D3d11SamplerState* outputSampler(uint32_t outputWidth, uint32_t outputHeight) const;
    // Marks the composed picture as the one read-backs copy, copying it at once when the
    // host's interface is drawn over it next.
    void keepPictureCopy(bool toOffscreen);
    // Copies the composed picture for a read-back, when a copy of it is owed.
    void takePictureCopy();
    // The plan's picture scaled into its rectangle of the target by the scan-out program,
    // inside the region.
    void drawPlainPicture(plat::gfx::D3d11RenderTargetView& target, const DisplayPlan& plan,
                          plat::gfx::D3d11ShaderResourceView* picture, const plat::gfx::D3d11Rect& region);
    // The movie pass: when a film stands for the console's display, its picture and the
    // game's own pixels kept over it drawn into the region, with the HUD over them; whether
    // it was drawn (nothing else is drawn then).
    bool drawMovieScanOut(plat::gfx::D3d11RenderTargetView& target, const plat::gfx::D3d11Rect& region, uint32_t width,
                          uint32_t height);
    bool drawMoviePicture(ScanOutPlan& plan);
    // The recreated HUD over the target for the canvas, when the HUD stage has one to draw;
    // the last flag is handed to the stage.
    void drawHud(const CanvasLayout& layout, plat::gfx::D3d11RenderTargetView& target, uint32_t width, uint32_t height,
                 bool overMovie);
    // The pixels of one of the HUD's images, from the console frame the picture was built from.
    bool hudImage(const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) const;
    // The debug view of the depth of the world on display over the output rectangle (read
    // from a picture slot when the display shows one), when modern.depth and
    // debug.depth_show ask for it; whether it was drawn.
    bool drawDepthView(const DisplayFit::Rect& out, bool fromSlot);
    // The host's interface over the back buffer, when the host gave one to draw, and a copy
    // of the picture with it for read-backs.
    void drawHostInterface(bool toOffscreen);
    // The frame composition marked the frame on display for bloom.
    bool markedForBloom() const;
    // The frame's depth resolved into the resolved plane, or into the slot's depth copy for
    // a picture of the frame's own, once a frame when asked; whether it was drawn.
    bool drawSceneDepth();
    // At the start of a drawn frame: the plane map at the internal scale, then the frame's
    // picture of its own prepared, whose map the frame then draws under.
    PictureResult beginPicture(const PictureInput& input);
    // A fill, copy, upload or 2D primitive wrote video memory; skip it inside the frame's
    // own drawing. Held pictures and worlds it covers go.
    void noteVideoMemoryWrite(const LedgerRect& rect, bool skip);
    // At the end of a frame that drew its own picture into a slot: the slot holds it.
    void endPicture(const LedgerRect& worldRect, uint64_t hostFrame);

    // ConsoleFrameBackend: the frame targets and the scene step fill these in.
    bool ensureTarget(const TargetSize& size, std::string* error) override;
    bool ensureTargetAt(unsigned index, const TargetSize& size, std::string* error) override;
    bool copyTarget(int from, int to, std::string* error) override;
    const BackendTexture* findTexture(const ReplacementKey& key) override;
    const BackendTexture* findTextureById(uint32_t id) override;
    int addImage(const uint32_t* pixels, int width, int height) override;
    // The source is a fitted sprite profile; the kind 0 asks its plain form, any other its
    // colours multiplied by their coverage.
    int textureHandle(const void* source, unsigned kind) override;
    void checkStageReady() override;
    void uploadGround() override;
    void refreshGround(const GroundChange& change) override;
    std::string startHudOverlay() override;

    // The frame's atmosphere step: the sky tables prepared with the renderer's programs,
    // states and sky block.
    void prepareAtmosphere();
    // The sky state's prepared block, with the transport tables marked absent, into b3.
    void uploadAtmoBlock();

    // Installs the executor into the device made, when the settings let it; `threads` is
    // what the program named of the software driver's threads, from the factory's adapters.
    void installExecutor(const plat::gfx::SoftwareRasterThreads& threads);

    // Forgets what the last frame input lent of the console machine.
    void forgetFrame();

    // The host's side of the backend: what it reads back and is lent, the packages it hands
    // over, and whether the backend is still preparing.
    void workOffModels();
    bool busy(std::string* reason) const;
    bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    bool readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height);
    bool overlayTarget(void** view, uint32_t* width, uint32_t* height) const;
    bool nativeHandle(const char* what, void** out) const;
    bool resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models) const;
    // The model frame for the view the frame draws into now; false with the line's text
    // ("not drawn: ...") when no model can be drawn this frame.
    [[nodiscard]] bool prepareModelFrame(D3D11ModelFrame& frame, std::string& reason);
    // The model frame's settings from the frame's models, their lighting and the options:
    // the lighting choice and the eleven look switches, the frame and studio blocks, the
    // photo, the exhausts and the effects, for the camera and the map of the view that
    // prepareModelFrame chose.
    void prepareSettings(D3D11ModelFrame& frame, const CameraSource& camera, const DisplayMap& map);
    // The frame's models, then its effects, each drawn at most once a frame; `worldDrawn`: the
    // world was drawn before them, and its depth so far is taken before their clear.
    void drawModelsOnce(bool worldDrawn = false);
    void drawFrameEffects();
    // The frame's models drawn again into the rectangle of the frame's inset `index`, seen
    // through the inset's camera; the model pass's line says what was drawn.
    void drawModelInset(size_t index);
    // The console state bound again, with the frame's vertices at slot 0.
    void rebindConsoleState() override;

    // (Re)makes the mirror, the multisampled mirror and the depth plane for the scale and
    // samples in force, dropping the resolved plane; false with the reason when one fails.
    bool createPlanes(std::string* reason);
    // The layer planes for the frame's bloom base, the internal scale and the samples.
    bool makeLayerPlanes();

    // What the ground's verbs reach of the hub.
    D3D11GroundFace groundFace();

private:
    // The device tests' look inside the hub.
    friend struct D3D11HubProbe;

    // The report's parts: the whole report in its fixed order and its lines.
    std::string mainReport();
    std::string windowLines();
    std::string textureLines();
    std::string scaleLine() const;
    std::string drawnWithLine() const;
    ViewRect viewOnDisplay() const;
    // The topics of `renderer info` the report does not hold: the frame's batches from the
    // range the words give, the model pass, the words every backend answers.
    std::string batchList(const std::string& text) const;
    std::string modelTopic() const;
    InfoWordSources sharedSources();
    // The console's video memory as the mirror holds it: 512 rows of 1024 16-bit texels, no
    // header, written to the path.
    std::string dumpRawVram(const std::string& path);
    // The words after "canopy ": KIND and PATH; the kind's four captured views written to
    // PATH, their light in the top row and their sun share as grey in the bottom one.
    std::string canopyResponses(const std::string& words);
    // The two air tables read back and checked against the atmosphere model.
    std::string airCheck();
    // The seven tables of the advanced sky read back into files named from the prefix, a
    // listing line each; a table not made is listed as none.
    std::string dumpAtmosphereTables(const std::string& prefix);
    // `renderer info depth X Y`: the depth at a console pixel through the newest resolve
    // that held it; `dumpdepth PATH`: the last resolve's depth as a picture; the plane a
    // resolve went into and the texels of a box of it read back.
    std::string depthAtPixel(float x, float y);
    std::string dumpDepth(const std::string& path);
    plat::gfx::D3d11Texture2D* depthPlaneTexture(const ResolveRecord& record) const;
    // The plane's texels of `box` as 32-bit floats, row after row; else the failure's answer.
    std::string readDepthTexels(plat::gfx::D3d11Texture2D& plane, const plat::gfx::Box& box,
                                std::vector<float>& texels);

    // The run of joined console draws.
    D3D11ConsoleRun consoleRun;
    // The window the presenting window is made in, the maker of the DXGI factory and the
    // adapter's name.
    plat::Window* parent = nullptr;
    FactoryMaker makeFactory;
    std::string adapterText;
    // Whether the frame before this one collected its layers in the layer plane.
    bool layerCollectedLast = false;
    // Whether the console's display is interlaced, copied for the scan-out.
    bool displayInterlaced = false;
    // The texture pack the console's textures are replaced from.
    ReplacementSource replacements;
    // The batch is being drawn again into the frame's own picture.
    bool secondDraw = false;
    // Where the renderer's options are read from, and the title.
    std::unique_ptr<RendererHost> optionsSource;
    TitleModule* titleModule = nullptr;

    // The run's stop, handed to the executor as it opens.
    plat::gfx::DeviceWaitStop* waitStop = nullptr;
    // The host's side of the modern world; null when the host keeps none.
    const HostWorld* hostWorld = nullptr;
    // What the last frame input lent of the console machine, until forgetFrame.
    const Gpu* frameGpu = nullptr;
    const SceneCapture* frameCapture = nullptr;
    // The host's picture size, where the picture lies inside the back buffer, whether it is
    // drawn offscreen, and the host interface's draw function, as the last frame input gave
    // them.
    int32_t hostWidth = 0, hostHeight = 0;
    int32_t pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
    bool offscreen = false;
    std::function<void()> drawHostUi;
    // The plan of the frame's picture, made as the frame's drawing begins.
    PictureResult picturePlan;
    // The film's scan-out state and textures.
    D3D11MovieTextures movie;

    // The most samples the planes can be drawn with, probed once a device (0: not yet).
    uint32_t largestSamples = 0;
    // The frame's map of console pixels onto the targets it draws into: the plane map, set
    // at the start of each drawn frame, or the map of the frame's own picture.
    DisplayMap frameMap;
    // The view the frame's console draws are made through, whether they go into the frame's
    // own picture, and whether the models wrote the scene's depth.
    DisplayMap consoleView;
    bool inOwnTarget = false;
    bool depthWritten = false;
    // The frame's insets' view of the world's depth.
    InsetView insetView{&scene.ledger};
    // Whether the frame shades with the physical sky's tables.
    bool atmosphereOn = false;
    // Whether the host's interface was drawn over the picture, and where the host shows the
    // picture in its window, as the last frame input gave it.
    bool hostUiDrawn = false;
    int32_t hostPictureX = 0, hostPictureY = 0, hostPictureWidth = 0, hostPictureHeight = 0;
    // The frame counter's value for the frame in hand.
    uint64_t frameSerial = 0;
    // The sprite-profile textures the frame builder hands out as handles.
    D3D11ProfileTextures profileTextures;
    // The offscreen output, which the scan-out draws when the host asks for it.
    D3D11OffscreenOutput offscreenOutput;
    // The warning about a refused texture-filter word, and the scale left to the window,
    // fitted to the frame time measured from a console frame's taking (its time here, 0 for
    // none) to its present.
    TextureFilterWarning filterWarning;
    ScaleFit scaleFit;
    double frameTakenMs = 0.0;
    // The mirror's rectangle a feedback batch reads, and the staging texture of a copy
    // redrawn at the internal scale.
    D3D11ConsoleCopies consoleCopies;
    // Which picture a read-back copies next, when a copy of it is owed.
    enum class PictureCopy : uint8_t { none, backBuffer, offscreen };
    PictureCopy pictureCopyOwed = PictureCopy::none;
    // The raw plane's view.
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> rawPlaneView;
    // The scene step's last console frame drawn or reseeded, the console whose frame was
    // built last (none for a movie's), and the capture the cache was hooked on.
    uint64_t lastConsoleFrame = 0;
    const Gpu* builtGpu = nullptr;
    const SceneCapture* hookedCapture = nullptr;
    // Whether the mirror's multisampled twin was drawn since its last resolve.
    bool mirrorMultisampled = false;
};

} // namespace qv
