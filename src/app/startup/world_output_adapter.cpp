#include "app/startup/world_output_adapter.h"

#include "render/capture/scene_trace_writer.h"
#include "render/frame_input.h"
#include "render/renderer.h"

namespace qv {

std::string RendererWorldOutput::name() const
{
    return renderer_->name();
}

bool RendererWorldOutput::drawsStage() const
{
    return renderer_ && renderer_->supports("stage");
}

void RendererWorldOutput::addModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages)
{
    renderer_->addModels(packages);
}

void RendererWorldOutput::takeModels(const std::vector<std::shared_ptr<const ModelPackage>>& packages)
{
    renderer_->takeModels(packages);
}

void RendererWorldOutput::drawPose(uint64_t refresh, double time, const StageFrame& stage)
{
    // No console frame goes with it, and it may come from a thread other than the window's.
    FrameInput frame;
    frame.frame = refresh;
    frame.inBetween = true;
    frame.worldTime = time;
    frame.otherThread = true;
    frame.stage = &stage;
    renderer_->takeFrame(frame);
    renderer_->flush();
}

std::string RendererWorldOutput::overlayReport()
{
    return renderer_->info("overlay");
}

bool RendererWorldOutput::recording() const
{
    return trace_ && trace_->recording();
}

void RendererWorldOutput::recordAnswer(const TitleWorld* world)
{
    if (trace_)
        trace_->writeWorld(world);
}

WorldAnswerCounts RendererWorldOutput::answerCounts() const
{
    if (!trace_)
        return {};
    const SceneTraceCounts& counts = trace_->counts();
    return {counts.worldAnswers, counts.worldHudReads};
}

} // namespace qv
