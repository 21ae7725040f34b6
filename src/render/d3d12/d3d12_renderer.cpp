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

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings,
                             std::unique_ptr<RendererOptionsSource> optionsSource, TitleModule* titleModule,
                             const plat::gfx::DxgiSetup& adapters)
    : D3D12Renderer(std::move(settings), std::move(optionsSource), titleModule,
                    std::make_unique<plat::gfx::D3d12Entry>(adapters, plat::gfx::D3d12Config{}), {})
{}

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings,
                             std::unique_ptr<RendererOptionsSource> optionsSource, TitleModule* titleModule,
                             std::unique_ptr<plat::gfx::D3d12Entry> entry, std::filesystem::path cacheFolder)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(optionsSource), titleModule, std::move(entry),
                                   std::move(cacheFolder)))
{
    SceneResolve& resolve = impl_->resolve;
    bindSceneResolve(resolve, &impl_->planes.options(), titleModule);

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

void D3D12Renderer::shareShaderLog(std::shared_ptr<ShaderLog> log)
{
    if (log)
        impl_->shaderLog = std::move(log);
}

void D3D12Renderer::readStagesFrom(StageFolderSource& folders)
{
    impl_->resolve.folders = &folders;
}

void D3D12Renderer::readStructuresWith(std::function<void(const std::string& groundFolder, StructureSet& set)> read)
{
    impl_->resolve.terrain->readStructuresWith(std::move(read));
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
    if (impl_->gpu.device() && impl_->gpu.listOpen())
        impl_->gpu.submit(true);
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
    impl_->reflex.setLowLatency(on, impl_->chain.paced(), impl_->optionsSource->reflexSetting(nullptr));
}

bool D3D12Renderer::waitLowLatency(double milliseconds)
{
    return impl_->waitLowLatency(milliseconds);
}

void D3D12Renderer::markLowLatencyFrame()
{
    impl_->reflex.markLowLatencyFrame(impl_->optionsSource->reflexSetting(nullptr));
}

PresentCaps D3D12Renderer::presentCaps() const
{
    const Impl& impl = *impl_;
    PresentCaps caps;
    caps.lendable = true;
    const PresentState& state = impl.chain.state();
    if (!state.hasSwapChain)
        return caps;
    const bool paced = state.mode == PresentState::kPaced;
    caps.maxSyncInterval = paced && state.pacedIntervalCap ? 1 : 4;
    caps.waitable = state.waitable != nullptr;
    caps.lowLatency = impl.reflex.started() && paced && impl.optionsSource->reflexSetting(nullptr) != 0;
    return caps;
}

PresentStats D3D12Renderer::presentStats() const
{
    const Impl& impl = *impl_;
    PresentStats stats = impl.chain.stats(impl.timing, impl.frameTimes);
    // What was made on the frame's thread, and the device layer's waits, textures made
    // (committed and placed) and deferred releases, since the start.
    const D3D12PipelineCounters& made = impl.pipelines.counters();
    stats.work[0] = {made.madeNotListed + made.madeNotReached + made.madeOtherBytes + made.madeWorkerFailed +
                         made.madeUnnamed,
                     made.makingMs};
    const D3D12GpuCounters& layer = impl.gpu.counters();
    // The models' copies made from the queue and in the frames that drew them first, and the
    // paints' pictures made from theirs or on a draw.
    if (const D3D12ModelPass* models = impl.models.get()) {
        const D3D12ModelPass::ModelQueue& queue = models->modelQueue();
        const ModelUploadStats& drawn = models->state().uploads;
        stats.work[1] = {queue.handled() + drawn.uploads, queue.timeMs() + drawn.ms};
        stats.work[2] = {models->paints().builds(), models->paints().buildMs()};
    }
    stats.work[3] = {layer.fenceWaits, layer.fenceWaitMs};
    stats.work[4] = {layer.committedTextures + layer.placedTextures, layer.committedMs + layer.placedMs};
    stats.work[5] = {layer.releasesDone, layer.releaseMs};
    return stats;
}

int32_t D3D12Renderer::queuedPresents() const
{
    return impl_->chain.queued();
}

void D3D12Renderer::setModernWorld(bool on)
{
    impl_->chain.askKind(on ? PresentState::kPaced : 0);
}

void D3D12Renderer::setAdvancedStage(bool on)
{
    impl_->worldDrawn = on;
}

void D3D12Renderer::takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures)
{
    keepTitleRules(impl_->resolve, anchors, feedbackPictures);
}

void D3D12Renderer::addModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        if (package && impl_->knownPackages.insert(package.get()).second)
            impl_->packagesToUpload.push_back(package);
}

void D3D12Renderer::takeModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        if (package)
            impl_->packagesLoaded.push_back(package);
}

void D3D12Renderer::lendPackageViews(const ModelPackageViews* views)
{
    impl_->packageViews = views;
}

void D3D12Renderer::lendCatalogue(ModelCatalogue* catalogue)
{
    impl_->lendCatalogue(catalogue);
}

void D3D12Renderer::lendWaitStop(plat::gfx::DeviceWaitStop* stop)
{
    D3D12ExecutorSeat& seat = impl_->executorSeat;
    seat.waitStop = stop;
    impl_->gpu.stopWaitsWith(stop);
    if (seat.executor)
        seat.executor->stopWaitsWith(stop);
}

void D3D12Renderer::show()
{
    if (impl_->surface)
        impl_->surface.show();
}

void D3D12Renderer::hide()
{
    if (impl_->surface)
        impl_->surface.hide();
    // A drawn frame not yet presented is dropped; the next present draws a new one, and
    // the console frame it had put off until after its present goes with that one.
    impl_->frameDrawn = false;
    if (impl_->drawAfterPresent) {
        impl_->drawAfterPresent = false;
        impl_->newContent = true;
    }
}

bool D3D12Renderer::busy(std::string* reason)
{
    return impl_->busy(reason);
}

int32_t D3D12Renderer::settleFrames() const
{
    return impl_->worldSettle.frames();
}

void D3D12Renderer::settle()
{
    impl_->settleAsked = true;
    impl_->settleRunning = true;
}

bool D3D12Renderer::readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return impl_->readPictureCopy(pixels, width, height, true);
}

bool D3D12Renderer::readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    if (impl_->windowComposed)
        return impl_->readWindowPicture(pixels, width, height);
    return impl_->readPictureCopy(pixels, width, height, false);
}

// "smoke" is the one layer; names are compared exactly.
bool D3D12Renderer::readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    if (!name || !impl_->gpu.device() || std::strcmp(name, "smoke") != 0)
        return false;
    return impl_->readSmokeLayer(words, width, height);
}

bool D3D12Renderer::overlayTarget(void** target, uint32_t* width, uint32_t* height)
{
    return impl_->overlayTarget(target, width, height);
}

bool D3D12Renderer::nativeHandle(const char* what, void** out)
{
    // Borrowed pointers: no reference is added.
    if (!what || !out || !impl_->gpu.device())
        return false;
    if (std::strcmp(what, "device") == 0) {
        *out = impl_->gpu.device();
        return true;
    }
    if (std::strcmp(what, "queue") == 0) {
        *out = impl_->gpu.queue();
        return true;
    }
    if (std::strcmp(what, "d3d12.hostUi") == 0) {
        fillHostUi(impl_->gpu, DXGI_FORMAT_B8G8R8A8_UNORM, impl_->hostUi);
        *out = &impl_->hostUi;
        return true;
    }
    return false;
}

bool D3D12Renderer::supports(const std::string& feature) const
{
    if (feature == "stage" || feature == "offscreen" || feature == "interface" || feature == "hud")
        return true;
    if (feature == "wide")
        return impl_->supportsWide();
    // A device without DirectX Raytracing 1.1 has the frame's rays walked in software (the
    // host's trees of the models, the world and the forest, the ground by its maps), so its
    // ray-traced features run all the same; one with it answers as its capability record does.
    if (feature == "ray-tracing" && impl_->gpu.features().raytracingTier < 11)
        return true;
    return impl_->maker.caps().supports(feature);
}

std::string D3D12Renderer::info(const std::string& topic)
{
    return impl_->infoReport(topic);
}

bool D3D12Renderer::resolvedStage(StageFrame& out, std::vector<ReportedModel>* models)
{
    // Nothing is resolved before the first frame's draw commands were hooked.
    if (impl_->framesHooked == 0)
        return false;
    std::vector<ReportedModel> placed;
    reportedStage(impl_->resolve, out, models ? *models : placed);
    return true;
}

} // namespace qv
