#pragma once

// What the host world hands on: the stage it steps goes to a drawing (which says its name
// and whether it draws a stage at all, uploads the packages that have loaded, draws a
// refresh's stage again at the poses between refreshes and adds its overlay report), and
// the title's answers go to a recording while one runs. Both live above the world, so their
// owner hands the world this interface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct ModelPackage;
struct StageFrame;
struct TitleWorld;

// The title's answers a recording holds so far, and how many of them came with a read of a
// world frame's HUD.
struct WorldAnswerCounts {
    uint64_t answers = 0;
    uint64_t hudReads = 0;
};

class WorldOutput {
public:
    virtual ~WorldOutput() = default;

    // The drawing's name, and whether it draws a stage.
    virtual std::string name() const = 0;
    virtual bool drawsStage() const = 0;
    // The packages made ready since the last refresh, queued for upload.
    virtual void addModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) = 0;
    // The packages that have finished loading, uploaded before they are drawn.
    virtual void takeModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) = 0;
    // Draws the stage held for the refresh again at a pose, with no console frame; on the
    // pictures' thread while the main thread waits, or on the main thread between refreshes.
    // `time` is the world time the stage was posed at, in refreshes.
    virtual void drawPose(uint64_t refresh, double time, const StageFrame& stage) = 0;
    // The drawing's overlay report, for the end of the `world` report.
    virtual std::string overlayReport() = 0;

    // Whether the title's answers are being recorded.
    virtual bool recording() const = 0;
    // Records one refresh's answer: the title's world, or null when it gave none.
    virtual void recordAnswer(const TitleWorld* world) = 0;
    virtual WorldAnswerCounts answerCounts() const = 0;
};

} // namespace qv
