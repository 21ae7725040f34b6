// The choice of renderer: starting the set, the settings' choice with its fallbacks, and
// the interactive choice of F9 and the `renderer` command.

#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"
#include "app/startup/registry_catalogue.h"
#include "platform/log.h"
#include "render/frame_input.h"
#include "render/renderer.h"
#include "render/reports/info_files.h"

#include <cstdio>

namespace qv {

bool HostSetup::startRenderers(System* console, HostWindow* hostWindow, std::string& reason)
{
    machine = console;
    if (hostWindow)
        takeWindow(*hostWindow);
    if (hooks.makeRenderers)
        for (auto& renderer : hooks.makeRenderers(*this))
            presentation.add(std::move(renderer));
    presentation.windowHandle = hostWindow ? hostWindow->window : nullptr;
    presentation.notStarted.clear();

    std::vector<std::unique_ptr<IRenderer>>& set = presentation.renderers;
    if (presentation.currentIndex >= set.size())
        presentation.currentIndex = 0;
    while (!set.empty()) {
        if (presentation.ensureStarted(presentation.currentIndex))
            break;
        if (presentation.currentIndex >= set.size())
            presentation.currentIndex = 0;
    }
    if (set.empty()) {
        reason = "no backend could start: " + presentation.notStarted;
        return false;
    }
    presentation.current()->show();
    if (!presentation.notStarted.empty())
        logStatus("backends not started", "%s", presentation.notStarted.c_str());
    selectFromSettings();
    followBackend(nullptr);
    applyDisplayOutput();
    logStatus("renderers", "%s; starting on %s", presentation.names().c_str(), presentation.current()->name());
    return true;
}

void HostSetup::selectFromSettings()
{
    for (auto& renderer : presentation.renderers) {
        presentation.touch();
        renderer->setModernWorld(worldByEngine(*renderer));
        presentation.touch();
        renderer->setAdvancedStage(titleModule && profile.describesWorld && renderer->supports("stage"));
        presentation.touch();
        renderer->takeTitleRules(profile.anchorRules, profile.feedbackPictures);
    }
    std::string wanted = !rendererOverride.empty() ? rendererOverride : settings.getString(setting::rendererBackend);
    if (wanted == "d3d12") {
        if (d3d12Refusal.empty()) {
            std::string error;
            if (!presentation.selectByName("d3d12", &error)) {
                d3d12Refusal = error.empty() ? std::string("it would not start") : error;
                logStatus("renderer d3d12", "%s; using d3d11, and the modern mode in place of the advanced",
                          d3d12Refusal.c_str());
            }
        }
        if (!d3d12Refusal.empty())
            wanted = "d3d11";
    }
    std::string error;
    if (!presentation.selectByName(wanted, &error)) {
        const std::string notBuilt = "no renderer named";
        if (error.size() < 17 || !error.starts_with(notBuilt))
            std::printf("renderer %s; using classic\n", error.c_str());
        else
            std::printf("renderer '%s' is not built into this player (have %s; known names: %s); using classic\n",
                        wanted.c_str(), presentation.names().c_str(), "classic, canvas, d3d11, d3d12, d3d9, vulkan");
        presentation.selectByName("classic", nullptr);
    }
    if (IRenderer* current = presentation.current())
        tellSettingsBackend(current->name(), true);
    lendCatalogue();
}

bool HostSetup::selectRenderer(const std::string& arguments, std::string& reply)
{
    recall("a change of backend");
    IRenderer* current = presentation.current();
    if (!current) {
        reply = "no renderer has started";
        return false;
    }
    if (const std::optional<std::string> topic = rendererInfoTopic(arguments)) {
        reply = current->info(*topic);
        return true;
    }
    if (arguments == "next") {
        while (presentation.renderers.size() >= 2) {
            const size_t candidate = (presentation.currentIndex + 1) % presentation.renderers.size();
            if (!presentation.ensureStarted(candidate))
                continue;
            presentation.makeCurrent(candidate);
            break;
        }
    } else if (!arguments.empty() && !presentation.selectByName(arguments, &reply)) {
        return false;
    }
    current = presentation.current();
    lendCatalogue();
    if (!arguments.empty())
        rendererOverride = current->name();
    tellSettingsBackend(current->name(), true);
    applyDisplayOutput();
    if (machine) {
        // The new renderer shows the last frame at once.
        const FrameInput input = frameInput();
        current = presentation.current();
        current->takeFrame(input);
        current->present(PresentAsk{-1, false});
    }
    reply = std::string("renderer: ") + presentation.current()->name() + "  (have " + presentation.names() + ")";
    followBackend(&reply);
    return true;
}

void HostSetup::tellSettingsBackend(const std::string& name, bool withSupport)
{
    settings.backendName = name;
    settings.backendCaps.clear();
    if (!withSupport)
        return;
    for (const char* capability : capabilityNames) {
        IRenderer* current = presentation.current();
        if (current && current->supports(capability))
            settings.backendCaps.insert(capability);
    }
}

void HostSetup::lendCatalogue()
{
    IRenderer* current = presentation.current();
    // Taken back first, so that no two renderers hold the catalogue at once.
    for (auto& renderer : presentation.renderers)
        if (renderer.get() != current) {
            renderer->lendCatalogue(nullptr);
            renderer->lendPackageViews(nullptr);
        }
    if (current) {
        current->lendCatalogue(catalogue.get());
        current->lendPackageViews(catalogue.get());
    }
}

bool HostSetup::worldByEngine(IRenderer& renderer)
{
    return titleModule && profile.describesWorld && renderer.supports("stage") &&
           readWorldWord(settings.getString(setting::modernWorld)).modern;
}

} // namespace qv
