#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "app/settings/mode_words.h"
#include "app/settings/settings_stamp.h"
#include "app/startup/registry_catalogue.h"
#include "base/number_text.h"
#include "console/system.h"
#include "core/mem_predicate.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"
#include "platform/log.h"
#include "render/capture/scene_capture.h"

#include <cstdio>

namespace qv {

HostSetup::HostSetup()
{
    joinVrrWatch();
    hooks.perfSummary = [this] { return perfRecord.status(); };
    hooks.perfSave = [this](const std::string& path, std::string& reason) { return perfRecord.save(path, reason); };
}

HostSetup::~HostSetup()
{
    closeInputRecording();
}

void HostSetup::closeInputRecording()
{
    if (recordInputPath.empty())
        return;
    const std::string summary = inputRecorder.closeFile(recordInputPath);
    if (!summary.empty())
        std::printf("%s\n", summary.c_str());
}

SceneCapture& HostSetup::hostCapture()
{
    if (!sceneCapture)
        sceneCapture = std::make_unique<SceneCapture>();
    sceneCapture->title = titleModule;
    return *sceneCapture;
}

std::string HostSetup::captureNeed()
{
    IRenderer* renderer = presentation.current();
    if (renderer && renderer->supports("stage"))
        return std::string("the ") + renderer->name() +
               " renderer builds its frames from it and attaches it again at each frame (`renderer classic` first)";
    if (machine && machine->gpu.trace())
        return "a GPU trace records the scene from it (`trace stop` first)";
    return {};
}

void HostSetup::refuseOption(const std::string& sentence)
{
    if (optionRefusal.empty())
        optionRefusal = sentence;
}

int HostSetup::takeOption(const std::vector<std::string>& args, size_t index)
{
    if (index >= args.size())
        return 0;
    const std::string& option = args[index];
    const bool hasValue = index + 1 < args.size();
    const std::string value = hasValue ? args[index + 1] : std::string();
    struct TextOption {
        const char* name;
        std::string* field;
    };
    const TextOption textOptions[] = {
        {"--settings", &settingsPath},        {"--profile", &profileName},
        {"--renderer", &rendererOverride},    {"--mode", &modeOption},
        {"--user-dir", &userDirOption},       {"--record-input", &recordInputPath},
        {"--replay-input", &replayInputPath}, {"--memcard", &memcardPath},
    };
    for (const TextOption& text : textOptions) {
        if (option != text.name)
            continue;
        if (!hasValue) {
            refuseOption(option + " needs a value after it");
            return 1;
        }
        *text.field = value;
        memcardGiven = memcardGiven || text.field == &memcardPath;
        return 2;
    }
    if (!hasValue && (option == "--scale" || option == "--press" || option == "--hold")) {
        refuseOption(option + " needs a value after it");
        return 1;
    }
    if (option == "--window") {
        if (index + 2 >= args.size()) {
            refuseOption("--window needs a width and a height after it");
            return index + 1 < args.size() ? 2 : 1;
        }
        int32_t width = 0, height = 0;
        if (readWholeInt32(args[index + 1], 10, width) && readWholeInt32(args[index + 2], 10, height) && width >= 1 &&
            height >= 1) {
            display.commandWidth = width;
            display.commandHeight = height;
        } else {
            refuseOption("--window " + args[index + 1] + " " + args[index + 2] +
                         " is not a window size: a width and a height in whole pixels, each at least 1");
        }
        return 3;
    }
    if (option == "--scale") {
        // A window of 320x240 times the scale must be one the desktop can make; the
        // placement then fits it to the screen's work area.
        int32_t scale = 0;
        if (readWholeInt32(value, 10, scale) && scale >= minScale && scale <= maxScale)
            display.scale = scale;
        else
            refuseOption("--scale " + value + " is not a scale this window takes: a whole number from " +
                         std::to_string(minScale) + " to " + std::to_string(maxScale) +
                         " (the window is 320x240 times it, an odd one raised by one, fitted to the screen)");
        return 2;
    }
    if (option == "--input-history") {
        inputHistory = true;
        return 1;
    }
    if (option == "--press" || option == "--hold") {
        std::string reason;
        if (!addScriptedPress(value, option == "--hold", scriptedPresses, reason))
            refuseOption(reason);
        return 2;
    }
    if (option == "--fullscreen") {
        const bool takesWord = hasValue && !value.starts_with("-");
        display.fullscreenOverride = takesWord ? value : "borderless";
        return takesWord ? 2 : 1;
    }
    return 0;
}

bool HostSetup::readSettings(std::string& reason)
{
    const std::string mainPath = settingsPath.empty() ? std::string("settings.ini") : settingsPath;
    if (!modeOption.empty())
        settings.heldMode = normalizeModeWord(modeOption);
    settings.configFolder = configFolder;
    if (settingsInUserFolder)
        settings.onCopied = stampBuild;
    bool created = false;
    if (!settings.load(mainPath, reason, &created))
        return false;
    // The mode the run starts in names the software driver's threads, before the pads' thread
    // below or any device starts; the devices made on the adapters tell what was named.
    adapters.rasterThreads = plat::gfx::nameSoftwareRasterThreads(settings.modeInForce == "advanced");
    std::printf("%s\n", settingsSummary(settings, created).c_str());
    for (const std::string& note : settings.notes)
        logStatus("settings", "%s", note.c_str());
    if (hooks.applyInputSettings)
        hooks.applyInputSettings();
    return true;
}

bool HostSetup::rereadSettings(std::string& reason)
{
    return qv::rereadSettings(settings, reason);
}

void HostSetup::takeWindow(HostWindow& hostWindow)
{
    window = &hostWindow;
    display.takeWindow(hostWindow);
}

void HostSetup::applyDisplayOutput()
{
    display.settings = readDisplaySettings(settings);
    display.applyDisplayOutput();
}

void HostSetup::recall(const char* reason)
{
    if (hooks.recall)
        hooks.recall(reason);
}

uint64_t HostSetup::frameNumber() const
{
    return machine ? machine->frameCounter : 0;
}

const uint8_t* HostSetup::consoleRam() const
{
    return machine && !machine->bus.ram.empty() ? machine->bus.ram.data() : nullptr;
}

bool HostSetup::worldViewHolds() const
{
    const uint8_t* ram = consoleRam();
    return profile.worldView && !profile.worldView->empty() && profile.worldView->holds(ram);
}

} // namespace qv
