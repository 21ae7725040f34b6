// The `stage` command: the stage the backend in force resolved for its last frame, as the
// frame report shows it or, with `stage export DIR`, written out as a stage folder.

#include "app/startup/stage_command.h"

#include "app/debug/client_path.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/title_module.h"
#include "render/renderer.h"
#include "render/reports/frame_report.h"
#include "world/stage/stage_export.h"
#include "world/stage/stage_frame.h"

namespace qv {

namespace {

// The text with leading blanks and tabs and trailing blanks and carriage returns cut.
std::string trimmedFolder(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \r");
    return text.substr(first, last - first + 1);
}

// What the backend left out of a frame of the game, asked of the title: its sky dome and its
// course light as the sun. The notes say what was asked.
void fillFromTitle(HostSetup& setup, StageFrame& stage, std::string& notes)
{
    if (!setup.titleModule || !setup.machine)
        return;
    const Bus& bus = setup.machine->bus;
    if (!stage.hasSky) {
        SkyRecord sky;
        if (setup.titleModule->skyDome(0, bus, sky)) {
            stage.sky = sky;
            stage.hasSky = true;
            notes += "sky: the title's record, asked at the export\n";
        }
    }
    if (!stage.hasSunLight) {
        TitleLight light;
        if (setup.titleModule->courseLight(bus, light)) {
            stage.sun = SunLight{};
            std::copy(std::begin(light.direction), std::end(light.direction), stage.sun.world);
            stage.sun.worldGiven = true;
            std::copy(std::begin(light.colour), std::end(light.colour), stage.sun.colour);
            std::copy(std::begin(light.colour), std::end(light.colour), stage.sun.spriteColour);
            stage.hasSunLight = true;
            stage.hasSunCore = stage.hasSunCorona = false;
            notes += "sun: the title's light, asked at the export\n";
        }
    }
}

} // namespace

bool stageCommand(HostSetup& setup, const std::string& arguments, std::string& reply)
{
    if (setup.hooks.recall)
        setup.hooks.recall("the stage command");
    IRenderer* renderer = setup.presentation.current();
    StageFrame stage;
    std::vector<ReportedModel> models;
    if (!renderer || !renderer->resolvedStage(stage, &models)) {
        reply = std::string("the ") + (renderer ? renderer->name() : "no") +
                " backend resolves no stage (docs/STAGE.md)";
        return false;
    }
    if (arguments.empty()) {
        reply = frameReport(stage, models);
        return true;
    }
    if (arguments.rfind("export", 0) != 0) {
        reply = "stage [export DIR]";
        return false;
    }
    const std::string folder = trimmedFolder(arguments.substr(6));
    if (folder.empty()) {
        reply = "stage export DIR";
        return false;
    }
    // A client of the debug port names a folder inside the program's own.
    std::string reason;
    if (!checkClientPath(folder, reason)) {
        reply = reason;
        return false;
    }
    std::string notes;
    if (stage.source == StageSource::gameFrame)
        fillFromTitle(setup, stage, notes);
    if (!exportStage(folder, stage, reason)) {
        reply = reason;
        return false;
    }
    reply = "wrote " + folder + "/stage.txt\n" + notes + frameReport(stage, models);
    return true;
}

} // namespace qv
