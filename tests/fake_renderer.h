#pragma once

// A renderer that draws nothing: it writes what it is asked into a shared log, can be made
// to refuse its start, and answers `supports` from a set.

#include "render/frame_input.h"
#include "render/renderer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

using CallLog = std::vector<std::string>;

class FakeRenderer : public IRenderer {
public:
    FakeRenderer(std::string name, std::shared_ptr<CallLog> log, std::set<std::string> supported = {},
                 std::string refusal = {})
        : name_(std::move(name)), log_(std::move(log)), supported_(std::move(supported)), refusal_(std::move(refusal))
    {}
    ~FakeRenderer() override { note("destroyed"); }

    const char* name() const override { return name_.c_str(); }
    bool start(plat::Window*, std::string& reason) override
    {
        note("start");
        reason = refusal_;
        return refusal_.empty();
    }
    void stop() override { note("stop"); }
    bool drawsScene() const override { return name_.starts_with("d3d"); }
    void takeFrame(const FrameInput& frame) override
    {
        note(frame.worldPosed ? "takeFrame, its world posed later" : "takeFrame");
    }
    void flush() override {}
    void forgetFrame() override {}
    void present(const PresentAsk& ask) override
    {
        note("present " + std::to_string(ask.interval) + (ask.paced ? " paced" : ""));
    }
    bool prerender(const PresentAsk&) override { return false; }
    bool waitForRoom(double) override { return true; }
    bool waitForGpu(double) override { return true; }
    void setLowLatency(bool) override {}
    bool waitLowLatency(double) override { return true; }
    void markLowLatencyFrame() override {}
    PresentCaps presentCaps() const override { return {}; }
    PresentStats presentStats() const override { return {}; }
    int32_t queuedPresents() const override { return -1; }
    void setModernWorld(bool on) override { note(std::string("setModernWorld ") + (on ? "yes" : "no")); }
    void setAdvancedStage(bool on) override { note(std::string("setAdvancedStage ") + (on ? "yes" : "no")); }
    void addModels(const ModelPackageList& packages) override { note("addModels " + std::to_string(packages.size())); }
    void takeModels(const ModelPackageList& packages) override
    {
        note("takeModels " + std::to_string(packages.size()));
    }
    void show() override { note("show"); }
    void hide() override { note("hide"); }
    bool busy(std::string*) override { return false; }
    int32_t settleFrames() const override { return 0; }
    void settle() override { note("settle"); }
    bool readPicture(std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }
    bool readSourcePicture(std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }
    bool readLayer(const char*, std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }
    bool overlayTarget(void**, uint32_t*, uint32_t*) override { return false; }
    bool nativeHandle(const char*, void**) override { return false; }
    bool supports(const std::string& what) const override { return supported_.count(what) != 0; }
    std::string info(const std::string& arguments) override
    {
        note("info '" + arguments + "'");
        return name_ + " info\n";
    }
    bool resolvedStage(StageFrame&, std::vector<ReportedModel>* = nullptr) override { return false; }
    void lendCatalogue(ModelCatalogue* catalogue) override { lent = catalogue; }
    void lendPackageViews(const ModelPackageViews* views) override { lentViews = views; }

    // The catalogue and the package views the host lent, none until it lends them.
    ModelCatalogue* lent = nullptr;
    const ModelPackageViews* lentViews = nullptr;

private:
    void note(const std::string& call) const { log_->push_back(name_ + " " + call); }

    std::string name_;
    std::shared_ptr<CallLog> log_;
    std::set<std::string> supported_;
    std::string refusal_;
};

} // namespace qv::test
