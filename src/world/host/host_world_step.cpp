// The world's step: the title's world at a refresh position made into the step's stage
// frame, or the reason the game's own picture is shown instead.

#include "world/bodies/pose_maths.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

uint16_t lensH(float lens)
{
    return uint16_t(std::clamp(std::trunc(double(lens)), 0.0, 65535.0));
}

} // namespace

bool HostWorld::fail(const char* reason)
{
    if (reason)
        stepError_ = reason;
    ++failedSteps_;
    forgetStepCaches();
    // The next drawn step shows the engine's picture again: it always changes.
    drawnBetween_ = WorldHistory::Selection{};
    return false;
}

bool HostWorld::holdStage(const TitleWorld& world)
{
    if (heldStage_ && heldStageName_ == world.stageFolder)
        return true;
    if (stageFailed(world.stageFolder)) {
        stepError_ = stageFailure_;
        return false;
    }
    heldStageName_ = world.stageFolder;
    stageFailure_.clear();
    std::string reason;
    bool reading = false;
    if (waitMode_)
        heldStage_ = folders_.readStageFrameFile(world.stageFolder, &reason);
    else
        heldStage_ = folders_.requestAsync(world.stageFolder, &reason, reading);
    if (heldStage_)
        return true;
    if (reading) {
        ++stageReadWaits_;
        stepError_ = "its stage folder is still being read";
    } else {
        stageFailure_ = "its stage folder does not read: " + reason;
        stepError_ = stageFailure_;
    }
    return false;
}

void HostWorld::setDepthCue(const TitleWorld& world)
{
    const WorldFog& fog = world.fog;
    if (fog.on) {
        stage_.ramp[0] = fog.near;
        stage_.ramp[1] = fog.far;
        stage_.rampH = uint32_t(fog.lens);
        for (int c = 0; c < 3; ++c)
            stage_.rampFar[c] = fog.farColour[c];
        stage_.rampEvents = fog.near != 0 ? 1 : 0;
        stage_.rampShare = 1.0;
        stage_.rampDistinct = 1;
        stage_.hasRamp = true;
        hazeSource_ = fog.near != 0 ? "the title's world" : "the title's world says it has none";
    } else if (stage_.hasRamp) {
        hazeSource_ = "the stage folder's (the title's world states none)";
    } else {
        stage_.ramp[0] = stage_.ramp[1] = 0;
        stage_.rampH = 0;
        stage_.rampFar[0] = stage_.rampFar[1] = stage_.rampFar[2] = 0;
        stage_.rampEvents = 0;
        stage_.hasRamp = true;
        hazeSource_ = "neither the title's world nor its stage folder states one";
    }
}

void HostWorld::setView(const TitleWorld& world)
{
    const WorldCamera& c = world.camera;
    StageFrame::Projection& p = stage_.projection;
    p.present = true;
    p.h = c.lens;
    p.yStretch = c.aspect;
    p.centre[0] = c.centreX;
    p.centre[1] = c.centreY;
    p.area[0] = 0;
    p.area[1] = 0;
    p.area[2] = int32_t(c.canvasWidth) - 1;
    p.area[3] = int32_t(c.canvasHeight) - 1;
    stage_.display.present = true;
    stage_.display.x = 0;
    stage_.display.y = 0;
    stage_.display.width = c.canvasWidth;
    stage_.display.height = c.canvasHeight;
    stage_.display.depth24 = false;
    FrameCamera camera;
    camera.hasRotation = true;
    std::copy(c.rotation.begin(), c.rotation.end(), camera.rotation);
    for (int i = 0; i < 3; ++i)
        camera.position[i] = float(c.eye[i]);
    camera.hasPosition = true;
    camera.lensH = lensH(c.lens);
    camera.handedness = 1.0f;
    stage_.cameras.assign(1, camera);
    stage_.captureDepth = 0;
}

void HostWorld::addInsetViews(const TitleWorld& world)
{
    stage_.insets.clear();
    if (stage_.cameras.empty())
        return;
    const FrameCamera& first = stage_.cameras.front();
    const StageFrame::Projection& projection = stage_.projection;
    for (size_t i = 0; i < world.mirrorViews.size(); ++i) {
        const TitleInset& inset = world.mirrorViews[i];
        // lens holds H and the centre; window x0, y0, x1, y1.
        if (!(inset.lens[0] > 0) || !(inset.window[2] > inset.window[0]) || !(inset.window[3] > inset.window[1]))
            continue;
        StageInset view;
        view.camera = first;
        Matrix3 q, c;
        for (int k = 0; k < 9; ++k) {
            q[k] = inset.rotation[k];
            c[k] = first.rotation[k];
        }
        const Matrix3 turned = mat3Multiply(q, c);
        for (int k = 0; k < 9; ++k)
            view.camera.rotation[k] = float(turned[k]);
        const double det = q[0] * (q[4] * q[8] - q[5] * q[7]) - q[1] * (q[3] * q[8] - q[5] * q[6]) +
                           q[2] * (q[3] * q[7] - q[4] * q[6]);
        view.mirror = det < 0;
        view.camera.handedness = view.mirror ? -1.0f : 1.0f;
        view.camera.lensH = lensH(inset.lens[0]);
        view.projectionPresent = projection.present;
        view.lensYScale = projection.yStretch;
        std::copy(std::begin(projection.area), std::end(projection.area), view.area);
        std::copy(std::begin(projection.offset), std::end(projection.offset), view.areaTail);
        view.lens = inset.lens[0];
        view.centreX = inset.lens[1];
        view.centreY = inset.lens[2];
        view.x0 = inset.window[0];
        view.y0 = inset.window[1];
        view.x1 = inset.window[2];
        view.y1 = inset.window[3];
        view.backing = inset.backing != 0;
        std::copy(std::begin(inset.backingWindow), std::end(inset.backingWindow), view.values);
        std::copy(std::begin(inset.colour), std::end(inset.colour), view.flags);
        view.name = inset.label;
        view.viewScale = inset.scale > 0 ? inset.scale : 1.0f;
        view.insetIndex = i;
        stage_.insets.push_back(std::move(view));
    }
}

bool HostWorld::step(double position)
{
    const Clock::time_point start = Clock::now();
    const double waitedBefore = waitMsTotal_;
    phaseMs_.fill(0.0);
    history_.select(position);
    worldDrawn_ = false;
    changed_ = false;
    bodyReports_.clear();

    TitleWorld& world = stepWorld_;
    if (!history_.interpolate(world))
        return fail("the title has no world now");
    if (!holdStage(world))
        return fail(nullptr);
    const WorldCamera& camera = world.camera;
    if (!camera.valid || !(camera.lens > 0) || camera.canvasWidth == 0 || camera.canvasHeight == 0)
        return fail("the title gave no camera with a lens");
    drawnStageName_ = world.stageFolder;
    phaseMs_[0] = msSince(start);

    Clock::time_point phase = Clock::now();
    stage_ = *heldStage_;
    if (lampDialsHeld_)
        std::copy(lampDials_.begin(), lampDials_.end(), stage_.environment.lampDial);
    phaseMs_[1] = msSince(phase);

    phase = Clock::now();
    const WorldHistory::Selection& between = history_.selection();
    stage_.source = StageSource::titleWorld;
    stage_.frame = lastRefresh_;
    stage_.steps.present = true;
    stage_.steps.landed = between.atCut && between.fraction >= 1.0f ? between.newerLanded : between.olderLanded;
    stage_.steps.newerLanded = between.newerLanded;
    stage_.steps.fraction = between.atCut ? 0.0f : between.fraction;
    stage_.steps.shot = camera.changes;
    // The world's clock wraps its refreshes so that a long run keeps the float's precision.
    const double whole = std::floor(position);
    stage_.worldClock = float((std::fmod(whole, 100000.0) + (position - whole)) / 60.0);
    stage_.missingWhy.fill(nullptr);
    // The title's own map of its ground and its ground's repeats go with the frame to the
    // ground's followers.
    stage_.hasTitleMap = !world.groundMap.empty();
    stage_.titleMap = world.groundMap;
    stage_.groundRepeats = world.groundRepeats;
    leftOut_ = world.notes;
    setDepthCue(world);
    setView(world);
    addInsetViews(world);
    phaseMs_[2] = msSince(phase);

    phase = Clock::now();
    stepError_.clear();
    const bool resolved = resolveBodies(world);
    phaseMs_[3] = msSince(phase);
    phaseMs_[4] = waitMsTotal_ - waitedBefore;
    if (!resolved)
        return fail(nullptr);

    if (cameraMoved_) {
        for (FrameCamera& viewpoint : stage_.cameras) {
            for (int i = 0; i < 3; ++i)
                viewpoint.position[i] += float(rideMove_[i]);
        }
        for (StageInset& inset : stage_.insets) {
            for (int i = 0; i < 3; ++i)
                inset.camera.position[i] += float(rideMove_[i]);
        }
    }

    phase = Clock::now();
    afterResolve(world);
    phaseMs_[5] = msSince(phase);
    phase = Clock::now();
    gatherEffects(world);
    phaseMs_[6] = msSince(phase);
    stepError_.clear();
    worldDrawn_ = true;
    changed_ = !drawnBetween_.hasSteps || between.olderLanded != drawnBetween_.olderLanded ||
               between.newerLanded != drawnBetween_.newerLanded || between.fraction != drawnBetween_.fraction;
    drawnBetween_ = between;
    ++goodSteps_;
    return true;
}

} // namespace qv
