// Once a frame: the advanced stage of the title's current world, and the widescreen aspect.

#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "app/settings/settings_keys.h"
#include "base/ascii_case.h"
#include "console/system.h"
#include "core/operands.h"
#include "core/title_module.h"
#include "platform/log.h"
#include "render/renderer.h"

#include <chrono>

namespace qv {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void HostSetup::updateAdvancedStage()
{
    recall("the advanced stage's update");
    noStageFolder = false;
    if (!machine || !titleModule)
        return;
    auto start = std::chrono::steady_clock::now();
    stage.profileStages = &profile;
    const uint64_t frame = frameNumber();
    std::string folder;
    std::string reason;
    StageVerdict verdict = StageVerdict::none;
    if (titleModule->worldStage(machine->bus, folder)) {
        verdict = stage.check(folder, frame, reason);
    } else if (worldViewHolds()) {
        verdict = StageVerdict::refuses;
        reason = "the title's world view, and no stage folder for this world";
        noStageFolder = true;
    }
    stageCheckMs = millisecondsSince(start);

    start = std::chrono::steady_clock::now();
    std::string message;
    bool firstFailure = false;
    const StageDecision result = stage.decide(frame, verdict, reason, *this, message, firstFailure);
    stageDecideMs = millisecondsSince(start);
    if (result == StageDecision::reread) {
        start = std::chrono::steady_clock::now();
        std::string report;
        applySettingsInForce(report, true);
        stageApplyMs = millisecondsSince(start);
        logStatus("mode", "frame %llu, %s", (unsigned long long)frame, report.c_str());
    } else if (result == StageDecision::rereadFailed && firstFailure) {
        logStatus("mode", "frame %llu, %s - the settings in force are unchanged; tried again every second",
                  (unsigned long long)frame, message.c_str());
    }
}

void HostSetup::applyAspect()
{
    if (!machine)
        return;
    const std::string word = toLower(settings.getString(setting::modernAspect));
    const bool asked = word == "advanced" || word == "modern";
    bool wide = false;
    if (asked && hooks.rendererWide) {
        wide = hooks.rendererWide();
    } else if (asked) {
        IRenderer* current = presentation.current();
        wide = current && current->supports("wide");
    }
    if (wide) {
        double ratio = 1.0;
        int32_t width = 0, height = 0;
        if (window && window->window)
            window->window->clientSize(width, height);
        if (width >= 1 && height >= 1)
            ratio = (double(width) / double(height)) / 1.3333333333333333;
        windowAspect = ratio;
        wideInForce = worldViewHolds() && ratio > 1.0001;
        aspectInForce = wideInForce ? ratio : 1.0;
    } else {
        windowAspect = 1.0;
        wideInForce = false;
        aspectInForce = 1.0;
    }
    ProfileOperands* operands = profile.operands;
    if (operands && !operands->sites.empty() && !operands->held) {
        // The operand writer rewrites the lift's operands when the sites' version moves.
        operands->setFactor(aspectInForce);
        profile.appliedAspect = aspectInForce > 0 ? aspectInForce : 1.0;
    }
}

} // namespace qv
