// The host world's refresh: whether the title's world is asked at all, the world settings,
// the intake of the title's answer into the steps, and the step at the refresh's time.

#include "base/ascii_case.h"
#include "base/number_text.h"
#include "console/system.h"
#include "core/title_module.h"
#include "world/host/host_world.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

#include <cmath>

namespace qv {

bool parseBodyLamps(const std::string& word, BodyLamps& mode)
{
    const std::string lowered = toLower(word);
    mode = lowered == "off" ? BodyLamps::off : lowered == "all" ? BodyLamps::all : BodyLamps::player;
    return lowered == "off" || lowered == "all" || lowered == "player" || lowered.empty();
}

std::string HostWorld::statusOf(const Host& host, const std::string& worldWord) const
{
    const std::string world = toLower(worldWord);
    if (world != "modern")
        return world == "console" || world.empty() ? "modern.world is console"
                                                   : "modern.world is not a value this build knows (console | modern)";
    if (!host.title)
        return "no title module";
    if (!host.describesWorld)
        return "the title does not describe its world (no `describes_world` in its profile)";
    if (!host.output->drawsStage())
        return "the backend (" + host.output->name() + ") draws no stage";
    const std::string hud = toLower(host.settings->text(setting::modernHud));
    if (hud != "modern" && hud != "advanced" && !host.title->keepsWorldOverlay())
        return "modern.hud is console and the title keeps none of its own 2D over its world: the engine's frames "
               "would have no HUD";
    return {};
}

void HostWorld::readSettings(const BackendSettings& settings)
{
    settings_.objectsAdvanced = toLower(settings.text(setting::modernObjects)) == "advanced";
    settings_.liveries = settings.text(setting::debugLiveries) != "off";
    settings_.bodyGround = settings.text(setting::debugBodyGround) != "off";
    double hz = 0.0;
    // Anything but a finite number above 0 leaves the body without its spring.
    if (!readWholeDouble(settings.text(setting::debugBodySpringHz), hz) || !(hz > 0) || !std::isfinite(hz))
        hz = 0.0;
    settings_.springHz = hz;
    settings_.cameraRides = settings.text(setting::debugCameraRides) != "off";
    static_cast<void>(parseBodyLamps(settings.text(setting::rendererBodyLamps), settings_.bodyLamps));
}

void HostWorld::refresh(const Host& host, const std::function<double()>& timeline, bool heldRun)
{
    stepped_ = false;
    stepTime_ = -1.0;
    if (!host.machine || !host.settings || !host.output) {
        status_ = "no guest";
        return;
    }
    waitMode_ = !timeline || heldRun;
    const std::string worldWord = host.settings->text(setting::modernWorld);
    TitleWorld answer;
    bool answered = false;
    if (host.title && host.describesWorld)
        answered = host.title->describeWorld(host.machine->bus, answer);
    // One world packet a refresh: the answer the title gave, or that it gave none.
    if (host.output->recording())
        host.output->recordAnswer(answered ? &answer : nullptr);
    status_ = statusOf(host, worldWord);
    const TitleWorld* description = nullptr;
    if (status_.empty()) {
        // Another title module may name another model registry: it is read again at its next use.
        if (host.title != lastTitle_)
            registryRead_ = false;
        lastTitle_ = host.title;
        readSettings(*host.settings);
        description = answered ? &answer : nullptr;
    }

    const uint64_t refresh = host.machine->frameCounter;
    lastRefresh_ = refresh;

    if (description || vram_.empty()) {
        const uint16_t* words = host.machine->gpu.vram.data();
        vram_.assign(words, words + Vram::pixelCount);
    }
    history_.take(refresh, description);
    if (description)
        fetchAhead(*description);
    // The drawing in force queues the packages made ready for upload, and takes every package
    // that has finished loading once, before it is drawn.
    const std::vector<std::shared_ptr<const ModelPackage>> ready = takeLoaded();
    if (!ready.empty())
        host.output->addModels(ready);
    const std::vector<std::shared_ptr<const ModelPackage>> finished =
        packages_ ? packages_->takeFinished() : std::vector<std::shared_ptr<const ModelPackage>>{};
    if (!finished.empty())
        host.output->takeModels(finished);

    const double time = description && timeline ? timeline() : double(refresh);
    stepped_ = step(time);
    reportPackageWaits(host.recordEvent);
    // The poses drawn before the next refresh draw the world's stage without a console frame,
    // possibly from the pictures' thread.
    heldOutput_ = stepped_ ? host.output : nullptr;
    recordEvent_ = host.recordEvent;
    if (stepped_ && description && timeline)
        stepTime_ = time;
}

} // namespace qv
