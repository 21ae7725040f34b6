#pragma once

// The Direct3D 12 backend: a thin object over its implementation, which owns everything
// the backend holds. Every renderer operation forwards to it.

#include "render/renderer.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace qv {

class BackendSettings;
class RendererHost;
class TitleModule;
class StageFolderSource;
struct ShaderLog;
struct StructureSet;

namespace plat::gfx {
class D3d12Entry;
struct DxgiSetup;
} // namespace plat::gfx

class D3D12Renderer : public IRenderer {
public:
    // settings, optionsSource and titleModule may be null (the options' defaults apply
    // without a source); the title module must outlive the renderer. The entry points make
    // the device and its factory (the system's own when none), or the device is made on the
    // machine's adapters given; the programs are cached in the cache folder given (the run's
    // shader cache when empty, and with the adapters).
    D3D12Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                  TitleModule* titleModule, const plat::gfx::DxgiSetup& adapters);
    D3D12Renderer(std::unique_ptr<BackendSettings> settings, std::unique_ptr<RendererHost> optionsSource,
                  TitleModule* titleModule, std::unique_ptr<plat::gfx::D3d12Entry> entry,
                  std::filesystem::path cacheFolder);
    ~D3D12Renderer() override;
    D3D12Renderer(const D3D12Renderer&) = delete;
    D3D12Renderer& operator=(const D3D12Renderer&) = delete;

    // The folders' structures are read with this reader (none: they are not read).
    void readStructuresWith(std::function<void(const std::string& groundFolder, StructureSet& set)> read);

    // The host's shader log, whose define lines (renderer.shader_defines) this backend sets
    // and compiles with, as the other backend does; before the start.
    void shareShaderLog(std::shared_ptr<ShaderLog> log);

    // The stage folders this backend reads a frame's stage from: the host's own, which read
    // their scenery as model packages (its own registry until then).
    void readStagesFrom(StageFolderSource& folders);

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
