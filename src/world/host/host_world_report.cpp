// The `world` command: the host world's report, the kept steps and the lamp dials.

#include "base/format_text.h"
#include "core/title_module.h"
#include "world/host/host_world.h"
#include "world/stage/depth_cue_law.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

void addHaze(std::string& text, const StageFrame& stage, const std::string& source)
{
    const char* from = source.empty() ? "?" : source.c_str();
    if (stage.rampEvents == 0) {
        text += strprintf("    haze: none - %s\n", from);
        return;
    }
    text += strprintf("    haze: %s - DQA %d DQB %d H %u, clear to %u, complete at %u, toward %.0f,%.0f,%.0f\n", from,
                      stage.ramp[0], stage.ramp[1], stage.rampH,
                      uint32_t(depthCueDepth(stage.ramp[0], stage.ramp[1], stage.rampH, 0)),
                      uint32_t(depthCueDepth(stage.ramp[0], stage.ramp[1], stage.rampH, 4096)),
                      stage.rampFar[0] * 0.0625, stage.rampFar[1] * 0.0625, stage.rampFar[2] * 0.0625);
}

} // namespace

std::string HostWorld::command(const std::string& argument, const Host& host)
{
    if (argument == "steps")
        return history_.stepsText();
    if (argument == "prims")
        return primsText();
    if (argument == "lamps")
        return lampsText();
    if (argument == "streaks")
        return streaksText();
    if (argument.size() > 3 && argument.starts_with("dial"))
        return dial(argument.substr(4));
    return report(host);
}

std::string HostWorld::report(const Host& host) const
{
    std::string text;
    if (!status_.empty())
        text += "world (modern.world): not asked - " + status_ + "\n";
    if (host.output && host.output->recording()) {
        const WorldAnswerCounts counts = host.output->answerCounts();
        text += strprintf("world (modern.world): recording the title's answers, %llu so far (%llu with a world "
                          "frame's HUD read)\n",
                          (unsigned long long)counts.answers, (unsigned long long)counts.hudReads);
    }
    text += longReport();
    if (host.output && host.output->drawsStage())
        text += host.output->overlayReport();
    return text;
}

std::string HostWorld::longReport() const
{
    std::string text = history_.describe();
    text += strprintf("    refreshes drawn by the engine %llu, left the game's %llu", (unsigned long long)goodSteps_,
                      (unsigned long long)failedSteps_);
    if (worldDrawn_)
        text += " - this one the engine's, stage " + drawnStageName_ + "\n";
    else
        text += " - this one the game's: " + (stepError_.empty() ? std::string("not asked") : stepError_) + "\n";
    if (worldDrawn_) {
        for (size_t i = 0; i < stage_.insets.size(); ++i) {
            const StageInset& v = stage_.insets[i];
            text += strprintf("    inset %zu", i) + (v.name.empty() ? "" : " " + v.name) +
                    strprintf(": x %.1f-%.1f, y %.1f-%.1f, lens %.0f about %.1f,%.1f%s%s, its view %g times the "
                              "camera's; %zu models by parameters of its own\n",
                              v.x0, v.x1, v.y0, v.y1, v.lens, v.centreX, v.centreY,
                              v.mirror ? ", a mirror's image" : "", v.backing ? ", over a backing" : "", v.viewScale,
                              v.ownModels.size());
        }
    }
    for (const std::string& left : leftOut_)
        text += "    the title left out: " + left + "\n";
    if (optionalLeftOut_ > 0)
        text += strprintf("    optional scenery left out where its model was not ready: %llu bodies over the run\n",
                          (unsigned long long)optionalLeftOut_);
    text += strprintf("    %s; refreshes left the game's while the stage folder was read %llu, bodies not drawn for a "
                      "package still loading %llu; packages fetched ahead %llu\n",
                      waitMode_ ? "a frame waits for its stage folder and packages (a run stepped, uncapped or "
                                  "replayed)"
                                : "a frame does not wait for its stage folder or packages (a paced live run)",
                      (unsigned long long)stageReadWaits_, (unsigned long long)loadingBodies_,
                      (unsigned long long)packagesFetchedAhead_);
    if (packageWaits_ > 0)
        text += strprintf("    waited for %u body package%s still loading when first drawn: %.0f ms in all\n",
                          packageWaits_, packageWaits_ == 1 ? "" : "s", waitMsTotal_);
    if (worldDrawn_)
        addHaze(text, stage_, hazeSource_);
    text += groundReport();
    if (worldDrawn_) {
        if (cameraRidesTitle_ && cameraMoved_)
            text += strprintf("    camera: rides with the focus body, moved with its rest by %.3f %.3f %.3f (%+.1f cm "
                              "up; debug.camera_rides on); the title's eye %.3f %.3f %.3f\n",
                              rideMove_[0], rideMove_[1], rideMove_[2], rideUpCm_, titleEye_[0], titleEye_[1],
                              titleEye_[2]);
        else if (cameraRidesTitle_)
            text += strprintf("    camera: rides with the focus body, not moved - %s; the title's eye %.3f %.3f %.3f\n",
                              !settings_.cameraRides ? "debug.camera_rides off"
                              : settings_.bodyGround ? "the focus body was not rested this frame"
                                                     : "debug.body_ground off",
                              titleEye_[0], titleEye_[1], titleEye_[2]);
        else
            text += "    camera: the title's, standing in the world (it rides with no body)\n";
    }
    for (const BodyReport& body : bodyReports_) {
        text += strprintf("    body %016llX (", (unsigned long long)body.id) + (body.name.empty() ? "?" : body.name) +
                strprintf(") model %016llX", (unsigned long long)body.modelKey) +
                (body.registry.empty() ? "" : ": " + body.registry) + "\n";
        if (!body.paint.empty())
            text += "      paint: " + body.paint + "\n";
        if (!body.controls.empty())
            text += "      controls:" + body.controls + "\n";
        if (!body.ground.empty())
            text += "      ground: " + body.ground + "\n";
    }
    if (worldDrawn_) {
        text += lampsLine();
        text += streaksLine();
        text += effectsReport();
    }
    if (lastTitle_ && !lastTitle_->registryPath().empty())
        text += "    model registry " + lastTitle_->registryPath() + "\n";
    for (const std::string& message : registryMessages_)
        text += "    registry: " + message + "\n";
    return text;
}

std::string HostWorld::groundReport() const
{
    const BodyRest::Counts& n = bodyRest_.counts();
    if (n.rested + n.measuredOnly + n.unsolved + n.refused == 0)
        return {};
    const std::string& last = n.lastFailure;
    std::string text = strprintf(
        "    bodies on the drawn ground (world/bodies, debug.body_ground %s, spring %.1f Hz; %zu triangles): "
        "%llu "
        "rested, %llu measured and not rested, %llu as the title placed them%s%s; %.0f us a body on the mean, %.0f at "
        "worst (the ground's index made once a folder)\n",
        settings_.bodyGround ? "on" : "off", settings_.springHz, bodyRest_.ground().triangleCount(),
        (unsigned long long)n.rested, (unsigned long long)n.measuredOnly, (unsigned long long)n.unsolved,
        last.empty() ? "" : " - the last: ", last.c_str(),
        n.totalUs / double(std::max<uint64_t>(1, n.rested + n.measuredOnly + n.unsolved + n.refused)), n.longestUs);
    if (n.refused > 0)
        text += strprintf("    kept as the title placed them, beyond what a rest is for (more than %.0f deg off its "
                          "attitude or a contact %.0f cm under): %llu - the last: %s\n",
                          6.0, 25.0, (unsigned long long)n.refused,
                          n.lastRefusal.empty() ? "?" : n.lastRefusal.c_str());
    return text;
}

std::string HostWorld::dial(const std::string& argument)
{
    if (!lampDialsHeld_ && heldStage_)
        std::copy(std::begin(heldStage_->environment.lampDial), std::end(heldStage_->environment.lampDial),
                  lampDials_.begin());
    const char* at = argument.c_str();
    char* end = nullptr;
    const long n = std::strtol(at, &end, 10);
    const bool haveN = end != at;
    at = end;
    const double v = haveN ? std::strtod(at, &end) : 0.0;
    if (haveN && end != at) {
        // Written so that NaN is refused too.
        if (n < 0 || n > 3 || !(v >= 0.0 && v <= 8.0))
            return "world dial N V: N 0-3, V 0-8\n";
        lampDials_[size_t(n)] = float(v);
        lampDialsHeld_ = true;
    }
    return strprintf("lamp dials %.3f %.3f %.3f %.3f%s\n", lampDials_[0], lampDials_[1], lampDials_[2], lampDials_[3],
                     lampDialsHeld_ ? " (held)" : " (the folder's)");
}

} // namespace qv
