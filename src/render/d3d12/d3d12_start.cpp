// The backend's start and stop: the surface window, the device and what the renderer adds
// to it (the programs, the swap chain and its buffers), and their release.
#include "render/d3d12/d3d12_impl.h"

#include "platform/gfx/glslang_compiler.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/window.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/present/present_report.h"
#include "render/shaders/shader_cache.h"

#include <thread>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint8_t kMipChainGroup = 9; // the mip chain's two programs

std::filesystem::path ownFolder()
{
    std::filesystem::path path;
    std::string unused;
    return plat::programPath(path, unused) ? path.parent_path() : std::filesystem::path();
}

// The options' defaults, for a renderer made without a source.
class DefaultOptions final : public RendererHost {
public:
    RendererOptions readOptions(const TargetAsk&, std::string* message) const override
    {
        if (message)
            message->clear();
        return RendererOptions();
    }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return DlssWish::None; }
    int32_t reflexSetting(bool* known) const override
    {
        if (known)
            *known = true;
        return 0;
    }
};

} // namespace

D3D12Renderer::Impl::Impl(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> source,
                          TitleModule* titleModule, std::unique_ptr<gfx::D3d12Entry> entryGiven,
                          std::filesystem::path cacheGiven)
    : settings(std::move(settings)), optionsSource(source ? std::move(source) : std::make_unique<DefaultOptions>()),
      title(titleModule), entry(entryGiven ? std::move(entryGiven) : std::make_unique<gfx::D3d12Entry>()),
      cacheFolder(cacheGiven.empty() ? shaderCacheFolder() : std::move(cacheGiven)), programFolder(ownFolder()),
      streamline(programFolder), maker(executorSeat, gpu, *entry, streamline), pipelines(gpu, programs)
{
    maker.settings = this->settings.get();
    maker.options = optionsSource.get();
    maker.presentState = chain.failureRecord();
    maker.programFolder = programFolder;
    planes.releaseSized = [this] { releasePassTargets(); };
    // The views the scene depth is resolved with are kept under the worlds the ledger opens.
    sceneDepth.view = InsetView(&resolve.ledger);
    timing.setClock(&gpuClock);
    // The title's texture pack stands in for console textures when modern.textures asks,
    // up to the device's largest texture side.
    replacements.options = &planes.options();
    replacements.titleModule = titleModule;
    replacements.titleTextures = true;
    replacements.largestSide = D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    resolve.movies.options = &planes.options();
    resolve.movies.titleModule = titleModule;
    resolve.movies.drawsMovies = true;
}

D3D12Renderer::Impl::~Impl()
{
    // The warm-up's workers end before the device layer they make pipelines on, and the
    // pipelines made this run are kept for the next.
    pipelines.stopPipelineWarm();
    if (gpu.device())
        pipelines.savePipelineList(false);
    // The work recorded so far runs while every part whose resources it reads is still
    // here: the device layer itself goes last, after the parts declared after it.
    gpu.finish();
}

void D3D12Renderer::Impl::readRefreshRate()
{
    if (hostWindow)
        chain.readRefresh(*hostWindow);
}

void D3D12Renderer::Impl::releasePassTargets()
{
    pictureTargets.planesRemade();
    dropLayerPlanes();
}

bool D3D12Renderer::Impl::start(plat::Window* window, std::string& reason)
{
    hostWindow = window;
    if (!window) {
        reason = "needs a window";
        return false;
    }
    readRefreshRate();
    if (!surface.create(*window, &reason))
        return false;
    bool made = false;
    try {
        made = createDevice(&reason);
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    if (!made) {
        // A later start begins clean.
        chain.drop();
        surface.destroy();
        return false;
    }
    // A failed present stopped the frames of the last start only.
    chain.forgetFailure();
    logStatus("d3d12", "display %s; %s", refreshText(chain.state()).c_str(), chain.presentLine().c_str());
    return true;
}

bool D3D12Renderer::Impl::createDevice(std::string* error)
{
    // The device layer stays between starts: the second start keeps its device.
    if (!gpu.device()) {
        maker.worldDrawn = worldDrawn;
        if (!maker.createDevice(error))
            return false;
        if (!pipelines.startOnDevice(error))
            return false;
        const DxcLoader dxc(programFolder, std::make_shared<gfx::GlslangCompiler>());
        if (!programSet.createPrograms(settings.get(), *shaderLog, dxc, cacheFolder, programs, pipelines, false,
                                       std::thread::hardware_concurrency(), error))
            return false;
        createFixedStates(gpu, fixedStates);
        mipChain.setPrograms(programSet.program(kMipChainGroup, "vsMip"), programSet.program(kMipChainGroup, "psMip"),
                             D3D12MipChain::makeSampler(gpu), programSet.program(kMipChainGroup, "psMipThree"));
        if (!planes.createPlanes(error))
            return false;
    }
    if (maker.reflexRunning())
        reflex.start(&streamline, maker.reflexMode());
    return chain.make(streamline.upgradeFactoryForStreamline(maker.factory()), surface, error);
}

void D3D12Renderer::Impl::stop()
{
    // The world's and the forest's ray workers end while the device layer their parts came
    // from lives.
    terrain.worldRt().shutdown(gpu);
    terrain.softForest().shutdown();
    textureCache.unhook();
    hookedCapture = nullptr;
    if (surface)
        surface.hide();
    chain.drop();
    pictureReads.forget();
    reflex.stop();
    streamline.shutdown();
    surface.destroy();
    textureCache.empty();
    frameImages.release();
    blankTexture = D3D12Texture();
    hostInterface.release();
    movieTextures.release();
    dropLayerPlanes();
    sunPost.source = sunPost.layer = nullptr;
    // Nothing drawn waits, and the next frame after a start takes video memory whole.
    frameFlow.stopped();
}

} // namespace qv
