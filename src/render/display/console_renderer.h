#pragma once

// What the two console renderers share: they draw nothing of their own, present at once on
// the main thread into the window's pixel surface and never lose a device.

#include "render/renderer.h"

namespace qv {

class ConsoleRenderer : public IRenderer {
public:
    [[nodiscard]] bool start(plat::Window* window, std::string& reason) override;
    void stop() override {}
    bool drawsScene() const override { return false; }
    void flush() override {}
    void forgetFrame() override {}
    bool prerender(const PresentAsk&) override { return false; }
    bool waitForRoom(double) override { return true; }
    bool waitForGpu(double milliseconds) override { return waitForRoom(milliseconds); }
    void setLowLatency(bool) override {}
    bool waitLowLatency(double) override { return true; }
    void markLowLatencyFrame() override {}
    PresentCaps presentCaps() const override { return {}; }
    PresentStats presentStats() const override { return {}; }
    int32_t queuedPresents() const override { return -1; }
    void setModernWorld(bool) override {}
    void setAdvancedStage(bool) override {}
    void addModels(const ModelPackageList&) override {}
    void takeModels(const ModelPackageList&) override {}
    void show() override {}
    void hide() override {}
    bool busy(std::string*) override { return false; }
    int32_t settleFrames() const override { return 0; }
    void settle() override {}
    bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override
    {
        return readPicture(pixels, width, height);
    }
    bool readLayer(const char*, std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }
    bool overlayTarget(void**, uint32_t*, uint32_t*) override { return false; }
    bool nativeHandle(const char*, void**) override { return false; }
    bool supports(const std::string&) const override { return false; }
    bool resolvedStage(StageFrame&, std::vector<ReportedModel>* = nullptr) override { return false; }

protected:
    plat::Window* window = nullptr;
};

} // namespace qv
