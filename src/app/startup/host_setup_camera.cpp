// The host setup's asks of the title's game, once a frame: the modifiers and the camera mode,
// taken from the settings or, while an input recording replays, from what its run asked.
// Each ask is noted in the input history, so a recording carries what its title was handed.

#include "app/settings/settings_keys.h"
#include "app/settings/settings_modifiers.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/title_module.h"
#include "platform/log.h"

namespace qv {

namespace {

const char* cameraModeName(uint8_t mode)
{
    return mode == 1 ? "advanced" : mode == 2 ? "advanced_all" : "console";
}

} // namespace

void HostSetup::applyCameraMode()
{
    if (!machine)
        return;
    replayModifiers();
    if (!titleModule)
        return;
    const uint64_t frame = frameNumber();
    bool settingsKnown = true;
    const uint8_t settingsMode = parseCameraMode(settings.getString(setting::modernCamera), settingsKnown);
    CameraAsk request{settingsMode, !machine->gpu.publishedDraws.empty(), settingsKnown, frame};
    std::string word;
    if (inputRecorder.recordedAsk("camera", frame, word)) {
        request.mode = parseCameraMode(word, request.known);
        if ((request.mode != settingsMode || !request.known) && !cameraEdit.replayNoted) {
            cameraEdit.replayNoted = true;
            const std::string foreign = request.known ? std::string()
                                                      : " (its word '" + word + "' is not one this build knows)";
            logLine("input replay",
                    "frame %llu: the recording hands the title modern.camera = %s%s, and replays "
                    "under it; the settings say %s",
                    static_cast<unsigned long long>(frame), cameraModeName(request.mode), foreign.c_str(),
                    cameraModeName(settingsMode));
        }
    }
    inputRecorder.ask(frame, "camera", cameraModeName(request.mode));
    cameraEdit.useBus(&machine->bus);
    titleModule->changeGame(request, cameraEdit);
    if (request.mode == 0)
        cameraEdit.putBack();
}

void HostSetup::replayModifiers()
{
    if (profile.modifiers.empty())
        return;
    const uint64_t frame = frameNumber();
    std::vector<std::string> names;
    for (const TitleProfile::Modifier& modifier : profile.modifiers)
        names.push_back(modifier.key);
    const std::string fromSettings = modifiersInForce(names, settings);
    const std::string handed = titleModifiers(fromSettings, inputRecorder, frame);
    if (handed != fromSettings && !modifiersEdit.replayNoted) {
        modifiersEdit.replayNoted = true;
        logLine("input replay",
                "frame %llu: the recording runs with modifiers %s, and replays under them; the "
                "settings say %s",
                static_cast<unsigned long long>(frame), handed.c_str(), fromSettings.c_str());
    }
    inputRecorder.ask(frame, "modifiers", handed);
    applyModifiers(profile.modifiers, profile.operands, titleModule, handed, modifiersEdit,
                   machine ? &machine->bus : nullptr);
}

std::string HostSetup::titleCameraMode() const
{
    std::string word;
    if (!machine || !inputRecorder.recordedAsk("camera", frameNumber(), word))
        return {};
    bool known = true;
    const char* recorded = cameraModeName(parseCameraMode(word, known));
    const char* fromSettings = cameraModeName(parseCameraMode(settings.getString(setting::modernCamera), known));
    return std::string("input replay: the title is handed the recording's modern.camera = ") + recorded +
           (std::string(recorded) == fromSettings ? ", as the settings say"
                                                  : std::string(", not the settings' ") + fromSettings) +
           "\n";
}

} // namespace qv
