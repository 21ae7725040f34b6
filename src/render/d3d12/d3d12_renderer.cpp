#include "render/d3d12/d3d12_renderer.h"

#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/d3d12_impl.h"
#include "render/frame/scene_resolve_binding.h"
#include "render/frame/wide_rules.h"
#include "render/reports/console_frame_report.h"
#include "render/reports/frame_report.h"
#include "world/ground/terrain_stage.h"

#include <cstring>

namespace qv {

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                             TitleModule* titleModule, const plat::gfx::DxgiSetup& adapters)
    : D3D12Renderer(std::move(settings), std::move(optionsSource), titleModule,
                    std::make_unique<plat::gfx::D3d12Entry>(adapters, plat::gfx::D3d12Config{}), {})
{}

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                             TitleModule* titleModule, std::unique_ptr<plat::gfx::D3d12Entry> entry,
                             std::filesystem::path cacheFolder)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(optionsSource), titleModule, std::move(entry),
                                   std::move(cacheFolder)))
{
    impl_->bindScene(titleModule);
}

void D3D12Renderer::shareShaderLog(std::shared_ptr<ShaderLog> log)
{
    impl_->shareShaderLog(std::move(log));
}

void D3D12Renderer::readStagesFrom(StageFolderSource& folders)
{
    impl_->readStagesFrom(folders);
}

void D3D12Renderer::readStructuresWith(std::function<void(const std::string& groundFolder, StructureSet& set)> read)
{
    impl_->readStructuresWith(std::move(read));
}

D3D12Renderer::~D3D12Renderer()
{
    impl_->stop();
}

const char* D3D12Renderer::name() const
{
    return "d3d12";
}

bool D3D12Renderer::start(plat::Window* window, std::string& reason)
{
    return impl_->start(window, reason);
}

void D3D12Renderer::stop()
{
    impl_->stop();
}

bool D3D12Renderer::drawsScene() const
{
    return true;
}

void D3D12Renderer::takeFrame(const FrameInput& frame)
{
    impl_->takeFrame(frame);
}

void D3D12Renderer::flush()
{
    impl_->flush();
}

void D3D12Renderer::forgetFrame()
{
    impl_->forgetFrame();
}

void D3D12Renderer::present(const PresentAsk& ask)
{
    impl_->present(ask);
}

bool D3D12Renderer::prerender(const PresentAsk&)
{
    return impl_->prerender();
}

bool D3D12Renderer::waitForRoom(double milliseconds)
{
    return impl_->waitForRoom(milliseconds);
}

bool D3D12Renderer::waitForGpu(double milliseconds)
{
    return impl_->waitForGpu(milliseconds);
}

void D3D12Renderer::setLowLatency(bool on)
{
    impl_->setLowLatency(on);
}

bool D3D12Renderer::waitLowLatency(double milliseconds)
{
    return impl_->waitLowLatency(milliseconds);
}

void D3D12Renderer::markLowLatencyFrame()
{
    impl_->markLowLatencyFrame();
}

PresentCaps D3D12Renderer::presentCaps() const
{
    return impl_->presentCaps();
}

PresentStats D3D12Renderer::presentStats() const
{
    return impl_->presentStats();
}

int32_t D3D12Renderer::queuedPresents() const
{
    return impl_->queuedPresents();
}

void D3D12Renderer::setModernWorld(bool on)
{
    impl_->setModernWorld(on);
}

void D3D12Renderer::setAdvancedStage(bool on)
{
    impl_->setAdvancedStage(on);
}

void D3D12Renderer::takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures)
{
    impl_->takeTitleRules(anchors, feedbackPictures);
}

void D3D12Renderer::addModels(const ModelPackageList& packages)
{
    impl_->addModels(packages);
}

void D3D12Renderer::takeModels(const ModelPackageList& packages)
{
    impl_->takeModels(packages);
}

void D3D12Renderer::lendPackageViews(const ModelPackageViews* views)
{
    impl_->lendPackageViews(views);
}

void D3D12Renderer::lendCatalogue(ModelCatalogue* catalogue)
{
    impl_->lendCatalogue(catalogue);
}

void D3D12Renderer::lendWaitStop(plat::gfx::DeviceWaitStop* stop)
{
    impl_->lendWaitStop(stop);
}

void D3D12Renderer::show()
{
    impl_->show();
}

void D3D12Renderer::hide()
{
    impl_->hide();
}

bool D3D12Renderer::busy(std::string* reason)
{
    return impl_->busy(reason);
}

int32_t D3D12Renderer::settleFrames() const
{
    return impl_->worldSettleFrames();
}

void D3D12Renderer::settle()
{
    impl_->settle();
}

bool D3D12Renderer::readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return impl_->readPictureCopy(pixels, width, height, true);
}

bool D3D12Renderer::readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return impl_->readSourcePicture(pixels, width, height);
}

bool D3D12Renderer::readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    return impl_->readLayer(name, words, width, height);
}

bool D3D12Renderer::overlayTarget(void** target, uint32_t* width, uint32_t* height)
{
    return impl_->overlayTarget(target, width, height);
}

bool D3D12Renderer::nativeHandle(const char* what, void** out)
{
    return impl_->nativeHandle(what, out);
}

bool D3D12Renderer::supports(const std::string& feature) const
{
    return impl_->supports(feature);
}

std::string D3D12Renderer::info(const std::string& topic)
{
    return impl_->infoReport(topic);
}

bool D3D12Renderer::resolvedStage(StageFrame& out, std::vector<ReportedModel>* models)
{
    return impl_->resolvedStage(out, models);
}

// The hub's side of the renderer's calls.

void D3D12Renderer::Impl::bindScene(TitleModule* titleModule)
{
    bindSceneResolve(resolve, &planes.options(), titleModule);

    // What this backend draws of the resolved scene: the sky recoloured and the engine's
    // sky, the fog composited, up to 127 models a frame with four self-shadow maps, lines
    // as strips, the insets, the feedback pictures, trails, the title's textures and the
    // ground folder's structures, with the ground's buildings.
    SceneResolve::Caps& caps = resolve.caps;
    caps.skyRecolour = 1;
    caps.engineSky = 1;
    caps.fogComposite = 1;
    caps.maxModels = 127;
    caps.lines = 1;
    caps.insets = 1;
    caps.feedback = 1;
    caps.modelShadows = 4;
    caps.trails = 1;
    caps.titleTextures = 1;
    caps.structures = 1;
}

void D3D12Renderer::Impl::shareShaderLog(std::shared_ptr<ShaderLog> log)
{
    if (log)
        shaderLog = std::move(log);
}

void D3D12Renderer::Impl::readStagesFrom(StageFolderSource& folders)
{
    resolve.folders = &folders;
}

void D3D12Renderer::Impl::readStructuresWith(
    std::function<void(const std::string& groundFolder, StructureSet& set)> read)
{
    resolve.terrain->readStructuresWith(std::move(read));
}

void D3D12Renderer::Impl::flush()
{
    if (gpu.device() && gpu.listOpen())
        gpu.submit(true);
}

void D3D12Renderer::Impl::setLowLatency(bool on)
{
    reflex.setLowLatency(on, chain.paced(), optionsSource->reflexSetting(nullptr));
}

void D3D12Renderer::Impl::markLowLatencyFrame()
{
    reflex.markLowLatencyFrame(optionsSource->reflexSetting(nullptr));
}

PresentCaps D3D12Renderer::Impl::presentCaps() const
{
    PresentCaps caps;
    caps.lendable = true;
    const PresentState& state = chain.state();
    if (!state.hasSwapChain)
        return caps;
    const bool paced = state.mode == PresentState::kPaced;
    caps.maxSyncInterval = paced && state.pacedIntervalCap ? 1 : 4;
    caps.waitable = state.waitable != nullptr;
    caps.lowLatency = reflex.started() && paced && optionsSource->reflexSetting(nullptr) != 0;
    return caps;
}

PresentStats D3D12Renderer::Impl::presentStats() const
{
    PresentStats stats = chain.stats(timing, frameTimes);
    // What was made on the frame's thread, and the device layer's waits, textures made
    // (committed and placed) and deferred releases, since the start.
    const D3D12PipelineCounters& made = pipelines.counters();
    stats.work[0] = {made.madeNotListed + made.madeNotReached + made.madeOtherBytes + made.madeWorkerFailed +
                         made.madeUnnamed,
                     made.makingMs};
    const D3D12GpuCounters& layer = gpu.counters();
    // The models' copies made from the queue and in the frames that drew them first, and the
    // paints' pictures made from theirs or on a draw.
    if (const D3D12ModelPass* pass = models.get()) {
        const D3D12ModelPass::ModelQueue& queue = pass->modelQueue();
        const ModelUploadStats& drawn = pass->state().uploads;
        stats.work[1] = {queue.handled() + drawn.uploads, queue.timeMs() + drawn.ms};
        stats.work[2] = {pass->paints().builds(), pass->paints().buildMs()};
    }
    stats.work[3] = {layer.fenceWaits, layer.fenceWaitMs};
    stats.work[4] = {layer.committedTextures + layer.placedTextures, layer.committedMs + layer.placedMs};
    stats.work[5] = {layer.releasesDone, layer.releaseMs};
    return stats;
}

int32_t D3D12Renderer::Impl::queuedPresents() const
{
    return chain.queued();
}

void D3D12Renderer::Impl::setModernWorld(bool on)
{
    chain.askKind(on ? PresentState::kPaced : 0);
}

void D3D12Renderer::Impl::setAdvancedStage(bool on)
{
    worldDrawn = on;
}

void D3D12Renderer::Impl::takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors,
                                         uint32_t feedbackPictures)
{
    keepTitleRules(resolve, anchors, feedbackPictures);
}

void D3D12Renderer::Impl::addModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        if (package && knownPackages.insert(package.get()).second)
            packagesToUpload.push_back(package);
}

void D3D12Renderer::Impl::takeModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        if (package)
            packagesLoaded.push_back(package);
}

void D3D12Renderer::Impl::lendPackageViews(const ModelPackageViews* views)
{
    packageViews = views;
}

void D3D12Renderer::Impl::lendWaitStop(plat::gfx::DeviceWaitStop* stop)
{
    D3D12ExecutorSeat& seat = executorSeat;
    seat.waitStop = stop;
    gpu.stopWaitsWith(stop);
    if (seat.executor)
        seat.executor->stopWaitsWith(stop);
}

void D3D12Renderer::Impl::show()
{
    if (surface)
        surface.show();
}

void D3D12Renderer::Impl::hide()
{
    if (surface)
        surface.hide();
    frameFlow.dropDrawn();
}

int32_t D3D12Renderer::Impl::worldSettleFrames() const
{
    return worldSettle.frames();
}

void D3D12Renderer::Impl::settle()
{
    settleState.ask();
}

bool D3D12Renderer::Impl::readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    if (pictureReads.composed())
        return pictureReads.readWindowPicture(gpu, pixels, width, height);
    return readPictureCopy(pixels, width, height, false);
}

// "smoke" is the one layer; names are compared exactly.
bool D3D12Renderer::Impl::readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    if (!name || !gpu.device() || std::strcmp(name, "smoke") != 0)
        return false;
    // The smoke layer the model pass drew this frame, four floats a texel in row order.
    D3D12Texture* layer = models ? models->smokeLayer() : nullptr;
    return layer && D3D12PictureReads::readSmokeLayer(gpu, *layer, words, width, height);
}

bool D3D12Renderer::Impl::readPictureCopy(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, bool crop)
{
    // The rectangle the game is shown in inside the host's interface.
    const D3D12PictureReads::Area shown{hostInterface.x(), hostInterface.y(), hostInterface.width(),
                                        hostInterface.height()};
    return pictureReads.read(gpu, pixels, width, height, crop ? &shown : nullptr);
}

bool D3D12Renderer::Impl::nativeHandle(const char* what, void** out)
{
    // Borrowed pointers: no reference is added.
    if (!what || !out || !gpu.device())
        return false;
    if (std::strcmp(what, "device") == 0) {
        *out = gpu.device();
        return true;
    }
    if (std::strcmp(what, "queue") == 0) {
        *out = gpu.queue();
        return true;
    }
    if (std::strcmp(what, "d3d12.hostUi") == 0) {
        fillHostUi(gpu, DXGI_FORMAT_B8G8R8A8_UNORM, hostUi);
        *out = &hostUi;
        return true;
    }
    return false;
}

bool D3D12Renderer::Impl::supports(const std::string& feature) const
{
    if (feature == "stage" || feature == "offscreen" || feature == "interface" || feature == "hud")
        return true;
    if (feature == "wide")
        return optionsSource->readOptions(TargetAsk{}, nullptr).wideDrawable();
    // A device without DirectX Raytracing 1.1 has the frame's rays walked in software (the
    // host's trees of the models, the world and the forest, the ground by its maps), so its
    // ray-traced features run all the same; one with it answers as its capability record does.
    if (feature == "ray-tracing" && gpu.features().raytracingTier < 11)
        return true;
    return maker.caps().supports(feature);
}

bool D3D12Renderer::Impl::resolvedStage(StageFrame& out, std::vector<ReportedModel>* models)
{
    // Nothing is resolved before the first frame's draw commands were hooked.
    if (frameFlow.hooked() == 0)
        return false;
    std::vector<ReportedModel> placed;
    reportedStage(resolve, out, models ? *models : placed);
    return true;
}

} // namespace qv
