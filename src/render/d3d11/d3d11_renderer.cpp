#include "render/d3d11/d3d11_renderer.h"

#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"
#include "render/frame/scene_resolve_binding.h"
#include "render/frame/wide_rules.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

D3D11Renderer::D3D11Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                             TitleModule* titleModule, std::shared_ptr<ShaderLog> shaderLog, FactoryMaker makeFactory)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(optionsSource), titleModule, std::move(shaderLog),
                                   std::move(makeFactory)))
{
    impl_->bindScene(titleModule);
}

void D3D11Renderer::Impl::bindScene(TitleModule* titleModule)
{
    bindSceneResolve(scene, &options, titleModule);

    // What this backend draws of the resolved scene: the sky recoloured, the fog composited,
    // up to 127 models a frame with four self-shadow maps, lines as strips, the insets, the
    // pictures it drew for sprites that read them, and the models' trails; the engine's own
    // sky is Direct3D 12's.
    SceneResolve::Caps& caps = scene.caps;
    caps.skyRecolour = 1;
    caps.fogComposite = 1;
    caps.maxModels = 127;
    caps.lines = 1;
    caps.modelShadows = 4;
    caps.insets = 1;
    caps.feedback = 1;
    caps.trails = 1;
}

D3D11Renderer::FactoryMaker D3D11Renderer::factoriesOver(const gfx::DxgiSetup& adapters)
{
    return [adapters] { return gfx::DxgiFactory::create(adapters); };
}

void D3D11Renderer::readStagesFrom(StageFolderSource& folders)
{
    impl_->readStagesFrom(folders);
}

void D3D11Renderer::Impl::readStagesFrom(StageFolderSource& folders)
{
    scene.folders = &folders;
}

void D3D11Renderer::readWorldFrom(const HostWorld& world)
{
    impl_->lendWorld(world);
}

D3D11Renderer::~D3D11Renderer()
{
    impl_->stop();
}

const char* D3D11Renderer::name() const
{
    return "d3d11";
}

bool D3D11Renderer::start(plat::Window* window, std::string& reason)
{
    return impl_->start(window, reason);
}

void D3D11Renderer::stop()
{
    impl_->stop();
}

bool D3D11Renderer::drawsScene() const
{
    return true;
}

void D3D11Renderer::takeFrame(const FrameInput& frame)
{
    impl_->takeFrame(frame);
}

void D3D11Renderer::flush()
{
    impl_->flush();
}

void D3D11Renderer::Impl::flush()
{
    if (context)
        context->flush();
}

void D3D11Renderer::forgetFrame()
{
    impl_->forgetFrame();
}

void D3D11Renderer::present(const PresentAsk& ask)
{
    impl_->present(ask);
}

bool D3D11Renderer::prerender(const PresentAsk&)
{
    return impl_->prerender();
}

bool D3D11Renderer::waitForRoom(double milliseconds)
{
    return impl_->waitForRoom(milliseconds);
}

bool D3D11Renderer::waitForGpu(double milliseconds)
{
    return impl_->waitForGpu(milliseconds);
}

void D3D11Renderer::setLowLatency(bool) {}

bool D3D11Renderer::waitLowLatency(double)
{
    return true;
}

void D3D11Renderer::markLowLatencyFrame() {}

PresentCaps D3D11Renderer::presentCaps() const
{
    return impl_->presentCaps();
}

PresentStats D3D11Renderer::presentStats() const
{
    return impl_->presentStats();
}

PresentStats D3D11Renderer::Impl::presentStats() const
{
    PresentStats stats = chain.stats(gpuTiming, presentTimings);
    // The model packages the ends of frames have worked off are the model assets made on the
    // frame's thread.
    const D3D11ModelPass& pass = modelPass;
    stats.work[1].count += pass.added.taken + pass.loaded.taken;
    stats.work[1].ms += pass.added.ms + pass.loaded.ms;
    return stats;
}

int32_t D3D11Renderer::queuedPresents() const
{
    return -1;
}

void D3D11Renderer::setModernWorld(bool on)
{
    impl_->setModernWorld(on);
}

void D3D11Renderer::Impl::setModernWorld(bool on)
{
    chain.askKind(on ? PresentState::kPaced : 0);
}

void D3D11Renderer::setAdvancedStage(bool) {}

void D3D11Renderer::takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures)
{
    impl_->takeTitleRules(anchors, feedbackPictures);
}

void D3D11Renderer::Impl::takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors,
                                         uint32_t feedbackPictures)
{
    keepTitleRules(scene, anchors, feedbackPictures);
}

void D3D11Renderer::addModels(const ModelPackageList& packages)
{
    impl_->addModels(packages);
}

void D3D11Renderer::Impl::addModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        modelPass.addPackage(package);
}

void D3D11Renderer::takeModels(const ModelPackageList& packages)
{
    impl_->takeModels(packages);
}

void D3D11Renderer::Impl::takeModels(const ModelPackageList& packages)
{
    for (const auto& package : packages)
        modelPass.takePackage(package);
}

void D3D11Renderer::lendPackageViews(const ModelPackageViews* views)
{
    impl_->lendPackageViews(views);
}

void D3D11Renderer::Impl::lendPackageViews(const ModelPackageViews* views)
{
    modelPass.packageViews = views;
}

void D3D11Renderer::lendCatalogue(ModelCatalogue* catalogue)
{
    impl_->lendCatalogue(catalogue);
}

void D3D11Renderer::lendWaitStop(plat::gfx::DeviceWaitStop* stop)
{
    impl_->lendWaitStop(stop);
}

void D3D11Renderer::show()
{
    impl_->show();
}

void D3D11Renderer::Impl::show()
{
    presentWindow.show();
}

void D3D11Renderer::hide()
{
    impl_->hide();
}

void D3D11Renderer::Impl::hide()
{
    presentWindow.hide();
    frameRecord.forgetEnded();
}

bool D3D11Renderer::busy(std::string* reason)
{
    return impl_->busy(reason);
}

int32_t D3D11Renderer::settleFrames() const
{
    return 0;
}

void D3D11Renderer::settle() {}

bool D3D11Renderer::readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return impl_->readPicture(pixels, width, height);
}

bool D3D11Renderer::readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return impl_->readSourcePicture(pixels, width, height);
}

bool D3D11Renderer::readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    return impl_->readLayer(name, words, width, height);
}

bool D3D11Renderer::overlayTarget(void** view, uint32_t* width, uint32_t* height)
{
    return impl_->overlayTarget(view, width, height);
}

bool D3D11Renderer::nativeHandle(const char* what, void** out)
{
    return impl_->nativeHandle(what, out);
}

bool D3D11Renderer::supports(const std::string& feature) const
{
    if (feature == "wide")
        return impl_->drawsWidePicture();
    return feature == "stage" || feature == "interface" || feature == "offscreen" || feature == "hud";
}

std::string D3D11Renderer::info(const std::string& arguments)
{
    return impl_->rendererInfoCommand(arguments);
}

bool D3D11Renderer::resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models)
{
    return impl_->resolvedStage(stage, models);
}

} // namespace qv
