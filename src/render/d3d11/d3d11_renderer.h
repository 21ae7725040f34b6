#pragma once

// The Direct3D 11 backend: a thin object over its implementation, which owns everything
// the backend holds. Every renderer operation forwards to it.

#include "render/renderer.h"

#include <functional>
#include <memory>

namespace qv {

class BackendSettings;
class HostWorld;
class ModelPackageViews;
class RendererHost;
class TitleModule;
class StageFolderSource;
struct ShaderLog;

namespace plat::gfx {
class DxgiFactory;
struct DxgiSetup;
template <class T>
class Ref;
} // namespace plat::gfx

class D3D11Renderer : public IRenderer {
public:
    // Makes the DXGI factory the device is found through (the system's one when empty).
    using FactoryMaker = std::function<plat::gfx::Ref<plat::gfx::DxgiFactory>()>;
    // Factories made afresh over the machine's adapters, each listing the same adapters.
    static FactoryMaker factoriesOver(const plat::gfx::DxgiSetup& adapters);

    // settings, optionsSource and titleModule may be null; the title module must outlive the
    // renderer. Without an options source the options keep their initial values. The shader
    // log is its owner's, kept across the renderers it makes; the programs are cached in the
    // run's shader cache folder.
    D3D11Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                  TitleModule* titleModule, std::shared_ptr<ShaderLog> shaderLog, FactoryMaker makeFactory = {});
    ~D3D11Renderer() override;
    D3D11Renderer(const D3D11Renderer&) = delete;
    D3D11Renderer& operator=(const D3D11Renderer&) = delete;

    // The stage folders this backend reads a frame's stage from: the host's own, which read
    // their scenery as model packages (its own registry until then).
    void readStagesFrom(StageFolderSource& folders);
    // The host's side of the modern world, whose last step lights the console's frames and
    // sizes their targets for the wide picture while it draws; it outlives the renderer.
    void readWorldFrom(const HostWorld& world);

    const char* name() const override;
    [[nodiscard]] bool start(plat::Window* window, std::string& reason) override;
    void stop() override;
    bool drawsScene() const override;
    void takeFrame(const FrameInput& frame) override;
    void flush() override;
    void forgetFrame() override;
    void present(const PresentAsk& ask) override;
    bool prerender(const PresentAsk& ask) override;
    bool waitForRoom(double milliseconds) override;
    bool waitForGpu(double milliseconds) override;
    void setLowLatency(bool on) override;
    bool waitLowLatency(double milliseconds) override;
    void markLowLatencyFrame() override;
    PresentCaps presentCaps() const override;
    PresentStats presentStats() const override;
    int32_t queuedPresents() const override;
    void setModernWorld(bool on) override;
    void setAdvancedStage(bool on) override;
    void takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures) override;
    void addModels(const ModelPackageList& packages) override;
    void takeModels(const ModelPackageList& packages) override;
    // Who lends the handed packages' models, so their copies are made as they are worked
    // off; none (the default) leaves them to the frame's first need.
    void lendPackageViews(const ModelPackageViews* views) override;
    void lendCatalogue(ModelCatalogue* catalogue) override;
    void lendWaitStop(plat::gfx::DeviceWaitStop* stop) override;
    void show() override;
    void hide() override;
    bool busy(std::string* reason) override;
    int32_t settleFrames() const override;
    void settle() override;
    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    bool readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height) override;
    // The view given is the offscreen picture's shader view.
    bool overlayTarget(void** view, uint32_t* width, uint32_t* height) override;
    bool nativeHandle(const char* what, void** out) override;
    bool supports(const std::string& name) const override;
    std::string info(const std::string& arguments) override;
    bool resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models = nullptr) override;

    struct Impl;
    // For the tests and the reports: the implementation, never null.
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace qv
