#pragma once
// A world output for the host world's tests: it draws and writes nothing, answers its name,
// its stage support, its overlay report and whether it records from what the test sets, and
// keeps everything it is handed (the packages, the poses with their stage, the answers).

#include "core/title_world.h"
#include "world/host/world_output.h"
#include "world/stage/stage_frame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class FakeWorldOutput final : public WorldOutput {
public:
    // A pose drawn: the refresh it was held for, the stage handed and that stage's world
    // clock when it was handed.
    struct Pose {
        uint64_t refresh = 0;
        const StageFrame* stage = nullptr;
        double worldClock = 0.0;
    };

    explicit FakeWorldOutput(std::string name, bool drawsStage = true) : name_(std::move(name)), drawsStage_(drawsStage)
    {}

    std::string name() const override { return name_; }
    bool drawsStage() const override { return drawsStage_; }
    void addModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) override
    {
        for (const std::shared_ptr<const ModelPackage>& package : packages)
            added.push_back(package.get());
    }
    void takeModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) override
    {
        for (const std::shared_ptr<const ModelPackage>& package : packages)
            taken.push_back(package.get());
    }
    void drawPose(uint64_t refresh, double, const StageFrame& stage) override
    {
        poses.push_back({refresh, &stage, stage.worldClock});
    }
    std::string overlayReport() override
    {
        ++overlayReports;
        return name_ + " info\n";
    }
    bool recording() const override { return records; }
    // Kept whether or not it records, so that a test sees an answer handed while it does not.
    void recordAnswer(const TitleWorld* world) override
    {
        answers.push_back(world ? std::optional<TitleWorld>(*world) : std::nullopt);
    }
    WorldAnswerCounts answerCounts() const override { return {answers.size(), hudReads}; }

    // Whether it says it records, and the HUD reads it counts among the answers.
    bool records = false;
    uint64_t hudReads = 0;
    // The packages queued for upload, and those taken once loaded, in the order handed.
    std::vector<const ModelPackage*> added;
    std::vector<const ModelPackage*> taken;
    std::vector<Pose> poses;
    std::vector<std::optional<TitleWorld>> answers;
    int overlayReports = 0;

private:
    std::string name_;
    bool drawsStage_;
};

} // namespace qv::test
