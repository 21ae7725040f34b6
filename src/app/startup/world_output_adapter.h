#pragma once

// The host world's output as the host gives it: the renderer in force draws the world's
// stage (a pose as a frame of its own between the console's, handed from the pictures'
// thread) and the scene trace records the title's answers while it runs.

#include "world/host/world_output.h"

namespace qv {

class IRenderer;
class SceneTraceWriter;

class RendererWorldOutput final : public WorldOutput {
public:
    // The renderer is null before one has started (it then draws no stage, and the world asks
    // nothing else of it); the trace is null without one.
    explicit RendererWorldOutput(IRenderer* renderer = nullptr, SceneTraceWriter* trace = nullptr)
        : renderer_(renderer), trace_(trace)
    {}

    // Draws with another renderer and records into another trace from now on.
    void use(IRenderer* renderer, SceneTraceWriter* trace)
    {
        renderer_ = renderer;
        trace_ = trace;
    }

    std::string name() const override;
    bool drawsStage() const override;
    void addModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) override;
    void takeModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages) override;
    void drawPose(uint64_t refresh, double time, const StageFrame& stage) override;
    std::string overlayReport() override;
    bool recording() const override;
    void recordAnswer(const TitleWorld* world) override;
    WorldAnswerCounts answerCounts() const override;

private:
    IRenderer* renderer_;
    SceneTraceWriter* trace_;
};

} // namespace qv
