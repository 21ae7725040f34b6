#include "render/d3d12/d3d12_renderer.h"

#include "render/d3d12/d3d12_impl.h"

#include <cstring>

namespace qv {

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings, TitleModule* titleModule)
    : D3D12Renderer(std::move(settings), titleModule, nullptr, {})
{}

D3D12Renderer::D3D12Renderer(std::unique_ptr<BackendSettings> settings, TitleModule* titleModule,
                             std::unique_ptr<plat::gfx::D3d12Entry> entry, std::filesystem::path cacheFolder)
    : impl_(std::make_unique<Impl>(std::move(settings), titleModule, std::move(entry), std::move(cacheFolder)))
{}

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

void D3D12Renderer::takeFrame(const FrameInput&) {}

void D3D12Renderer::flush()
{
    if (impl_->gpu.device() && impl_->gpu.listOpen())
        impl_->gpu.submit(true);
}

void D3D12Renderer::forgetFrame() {}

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
    return impl_->present_.waitForRoom(milliseconds);
}

bool D3D12Renderer::waitForGpu(double)
{
    if (impl_->gpu.device())
        impl_->gpu.finish();
    return true;
}

void D3D12Renderer::setLowLatency(bool) {}

bool D3D12Renderer::waitLowLatency(double)
{
    return true;
}

void D3D12Renderer::markLowLatencyFrame() {}

PresentCaps D3D12Renderer::presentCaps() const
{
    PresentCaps caps;
    if (impl_->swapChain) {
        caps.maxSyncInterval = 4;
        caps.waitable = impl_->present_.waitable != nullptr;
    }
    return caps;
}

PresentStats D3D12Renderer::presentStats() const
{
    return impl_->present_.stats(nullptr, impl_->timing, impl_->frameTimes);
}

int32_t D3D12Renderer::queuedPresents() const
{
    return -1;
}

void D3D12Renderer::setModernWorld(bool on)
{
    impl_->wantedKind = on ? PresentState::kPaced : 0;
}

void D3D12Renderer::setAdvancedStage(bool on)
{
    impl_->worldDrawn = on;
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

void D3D12Renderer::show()
{
    if (impl_->surface)
        impl_->surface.show();
}

void D3D12Renderer::hide()
{
    if (impl_->surface)
        impl_->surface.hide();
    // A drawn frame not yet presented is dropped; the next present draws a new one.
    impl_->frameDrawn = false;
}

bool D3D12Renderer::busy(std::string* reason)
{
    if (reason)
        reason->clear();
    return false;
}

int32_t D3D12Renderer::settleFrames() const
{
    return 0;
}

void D3D12Renderer::settle()
{
    impl_->settleAsked = true;
    impl_->settleRunning = true;
}

bool D3D12Renderer::readPicture(std::vector<uint32_t>&, uint32_t&, uint32_t&)
{
    return false;
}

bool D3D12Renderer::readSourcePicture(std::vector<uint32_t>&, uint32_t&, uint32_t&)
{
    return false;
}

bool D3D12Renderer::readLayer(const char*, std::vector<uint32_t>&, uint32_t&, uint32_t&)
{
    return false;
}

bool D3D12Renderer::overlayTarget(void**, uint32_t*, uint32_t*)
{
    return false;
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
    return false;
}

bool D3D12Renderer::supports(const std::string& feature) const
{
    if (feature == "stage" || feature == "offscreen" || feature == "interface" || feature == "hud")
        return true;
    if (feature == "wide")
        return false;
    // A device without ray tracing has none, whatever the capability record says.
    if (feature == "ray-tracing" && impl_->gpu.features().raytracingTier == 0)
        return false;
    return impl_->maker.caps().supports(feature);
}

std::string D3D12Renderer::info(const std::string&)
{
    return impl_->infoReport();
}

bool D3D12Renderer::resolvedStage(StageFrame&)
{
    // No frame's draw commands have been hooked yet.
    return false;
}

} // namespace qv
