// The backend's start and stop, and the window its swap chain presents to.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/vk/vulkan_executor.h"
#include "platform/log.h"
#include "render/shaders/shader_cache.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The largest side of a 2D texture a Direct3D 11 device makes (feature level 11).
constexpr uint32_t largestTextureSide = 16384;

} // namespace

D3D11Renderer::Impl::Impl(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                          TitleModule* titleModule, std::shared_ptr<ShaderLog> shaderLog, FactoryMaker makeFactory)
    : settings(std::move(settings)), shaders{&shaderCacheFolder(), std::move(shaderLog)},
      makeFactory(std::move(makeFactory)), optionsSource(std::move(optionsSource)), titleModule(titleModule)
{
    // The model pass compiles its programs through the renderer's log.
    modelPass.shaders = shaders;
    // The title's texture pack stands in for console textures when modern.textures asks,
    // up to the device's largest texture side.
    replacements.options = &options;
    replacements.titleModule = titleModule;
    replacements.titleTextures = true;
    replacements.largestSide = largestTextureSide;
    scene.movies.options = &options;
    scene.movies.titleModule = titleModule;
    scene.movies.drawsMovies = true;
}

D3D11Renderer::Impl::~Impl()
{
    // The context's records of the frame being drawn and of the one presented hold what
    // their work bound: they let go of it now, with the rest of the renderer's resources,
    // while the executor is installed, so that nothing is copied back as it leaves.
    if (context) {
        context->clearState();
        context->takeRecords();
        context->endFrame();
    }
}

void D3D11Renderer::Impl::readRefreshRate()
{
    if (parent)
        chain.readRefresh(*parent);
}

bool D3D11Renderer::Impl::start(plat::Window* window, std::string& reason)
{
    parent = window;
    if (!window) {
        reason = "needs a window";
        return false;
    }
    readRefreshRate();
    if (!presentWindow.create(*window, &reason))
        return false;
    if (!createDevice(&reason)) {
        presentWindow.destroy();
        return false;
    }
    logStatus("d3d11", "display %s; %s", chain.refreshLine().c_str(), chain.presentLine().c_str());
    return true;
}

void D3D11Renderer::Impl::stop()
{
    textureCache.unhook();
    presentWindow.hide();
    if (context)
        context->setRenderTargets(0, nullptr, nullptr);
    releaseBackBuffer();
    offscreenOutput.release();
    modelPass.releaseDeviceObjects();
    ground.releaseDeviceObjects();
    hud.release();
    chain.drop();
    presentWindow.destroy();
    textureCache.empty();
    frameGpu = nullptr;
    frameCapture = nullptr;
    // Frames still outstanding on the released queries can never be read.
    gpuTiming = GpuTiming{};
    gpuClock.releaseQueries();
    if (context)
        context->clearState();
}

} // namespace qv
