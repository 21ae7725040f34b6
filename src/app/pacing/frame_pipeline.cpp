// The frame pipeline's vblank: the pacer told what the published frame says, the world
// stepped, the frame handed to the renderer, the pictures lent, the tick waited for and the
// vblank's sample kept.

#include "app/pacing/frame_pipeline.h"

#include "app/display/renderer_in_force.h"
#include "app/pacing/pace_record.h"
#include "app/pacing/paced_pictures.h"
#include "app/pacing/paced_world.h"
#include "app/pacing/vblank_host.h"
#include "base/time_units.h"
#include "render/frame_input.h"
#include "render/renderer.h"

#include <functional>

namespace qv {

FramePipeline::FramePipeline() : FramePipeline(realSource_) {}

FramePipeline::FramePipeline(FrameClock::Source& source) : pacer_(source), pace_(source.now()) {}

void FramePipeline::attach(VblankHost& host, RendererInForce& renderers, PaceRecord* perf, PacedWorld* world)
{
    host_ = &host;
    renderers_ = &renderers;
    perf_ = perf;
    world_ = world;
    pacer_.attach(
        renderers, perf, world, [&host] { return host.driverWordText(); },
        [&host](std::string& text) { text = host.timingsText(); });
}

void FramePipeline::attachPictures(PacedPictures* pictures)
{
    pictures_ = pictures;
}

void FramePipeline::useClockSource(FrameClock::Source& source)
{
    pacer_.useClockSource(source);
}

void FramePipeline::markFrame(uint64_t frame, double markGapMs)
{
    pace_.beginSample(frame, markGapMs);
}

void FramePipeline::tellRefresh(const PublishedFrame& published, bool modernWorld)
{
    VrrState vrrState = VrrState::Unanswered;
    bool coversDisplay = true;
    driverAsked_ = modernWorld && published.vsync && published.vrr == 0;
    if (driverAsked_ && host_) {
        vrrState = host_->askVrr();
        if (vrrState == VrrState::OnUnsaid)
            coversDisplay = host_->coversItsMonitor();
    }
    pacer_.setRefresh(published.vrr, published.maxFps, vrrState, coversDisplay);
    pacer_.setMayWaitForShown(published.composedWindow);
}

void FramePipeline::paceVblank(const PublishedFrame& published)
{
    const FrameClock& clock = pacer_.clock();
    FrameClock::Source& source = clock.source();

    if (pictures_)
        pictures_->recall("the game's vblank");
    const double lendWaitMs = pictures_ ? pictures_->takeRecallWaitMs() : -1.0;
    IRenderer* renderer = renderers_ ? renderers_->current() : nullptr;
    const bool modernWorld = renderer && host_ && host_->worldByEngine(*renderer);
    tellRefresh(published, modernWorld);

    const bool turbo = published.turbo || published.discChanging;
    const bool paced = !turbo && !(modernWorld && published.paused);
    if (host_)
        host_->noteSound(paced);
    pacer_.setWorldMode(modernWorld);
    const bool threadWanted = pictures_ && pictures_->threadWanted();
    pacer_.setPictureThread(threadWanted);
    pacer_.setHidden(published.hiddenReason, published.drivenFromOutside);

    if (published.windowDragged) {
        pacer_.pauseForDrag();
        if (modernWorld)
            pace_.restart();
    }

    if (published.discChanging) {
        // Nothing is drawn: the last picture is presented again.
        if (!published.renderPaused)
            pacer_.presentAgain(published.vsync);
    } else {
        drawFrame(published, modernWorld, paced, threadWanted, lendWaitMs);
    }

    double waited = 0.0, toVblank = -1.0;
    int64_t tick = 0;
    if (paced) {
        waited = pacer_.waitTick();
        toVblank = clock.state().toVblankMs;
        tick = clock.state().nextTick ? clock.state().nextTick : source.now();
        pacedMs_ = msOf(tick);
    } else {
        pacer_.unpaced();
        tick = source.now();
    }
    const bool measured = pace_.takeTick(tick, paced, waited, toVblank);

    // How long after the tick the vblank's first picture went out; none yet counts as now.
    const int64_t now = source.now();
    const PacerState& state = pacer_.state();
    const PlayersState& players = pacer_.players().state();
    const bool modern = state.modernPacing;
    const bool presented = modern ? state.presented : players.presented;
    const int64_t first = presented ? (modern ? state.firstPresentTime : players.firstPresentTime) : now;
    pace_.finishSample(msOf(first - tick), published.hasCommands, published.displayLine, measured);
}

void FramePipeline::drawFrame(const PublishedFrame& published, bool modernWorld, bool paced, bool threadWanted,
                              double lendWaitMs)
{
    FrameClock::Source& source = pacer_.clock().source();
    const int32_t poses = pictures_ ? pictures_->posesAsked() : 0;
    const int64_t t0 = source.now();
    std::function<double()> worldTime;
    bool scheduled = false;
    if (!paced && modernWorld && poses > 0) {
        const double at = double(published.frame) - 1.0 + 1.0 / double(poses + 1);
        worldTime = [at] { return at; };
        scheduled = true;
    } else if (paced && modernWorld) {
        if (threadWanted && pacer_.lendable(true)) {
            DisplayPacer* p = &pacer_;
            const bool vsync = published.vsync;
            worldTime = [p, vsync] { return p->predictWorldTime(vsync); };
        } else {
            const double at = double(published.frame);
            worldTime = [at] { return at; };
        }
    }
    const double vblankWorldTime = world_ ? world_->step(worldTime, scheduled) : -1.0;

    const int64_t t1 = source.now();
    if (IRenderer* current = renderers_ ? renderers_->current() : nullptr) {
        // A world stepped for the pictures' thread is posed there before each present, so the
        // console frame's own build does not make its ground ready for a view it never shows.
        FrameInput input = published.input;
        input.worldPosed = paced && modernWorld && threadWanted && vblankWorldTime >= 0.0 &&
                           pictures_->posesWorld(pacer_, paced);
        input.worldByEngine = modernWorld && vblankWorldTime >= 0.0;
        current->takeFrame(input);
        if (IRenderer* again = renderers_->current())
            again->flush();
    }
    const int64_t t2 = source.now();
    pacer_.beginFrame(published.frame, published.vsync, vblankWorldTime, published.hasCommands);
    if (host_)
        host_->notePerfState(pictures_ ? pictures_->threadNote(pacer_) : "off", driverAsked_);
    if (perf_) {
        VblankTimes times;
        times.paced = paced;
        times.pumpMs = published.spans.pumpMs;
        times.soundMs = published.spans.soundMs;
        times.stageMs = published.spans.stageMs;
        times.worldStepMs = msOf(t1 - t0);
        times.drawMs = msOf(t2 - t1);
        times.lendWaitMs = lendWaitMs;
        times.frame = published.frame;
        times.ms = msOf(t2);
        for (int i = 0; i < 3; ++i)
            times.stageParts[i] = published.stageParts[i];
        times.stageParts[3] = published.spans.discMs;
        perf_->writeHostWork(times);
    }
    if (!pictures_)
        return;
    if (scheduled)
        pictures_->scheduledPoses(pacer_, poses);
    else
        pictures_->lendPictures(pacer_, paced);
}

} // namespace qv
