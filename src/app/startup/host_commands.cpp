// The host setup's own debug commands and the hook that runs before every command.

#include "app/debug/client_path.h"
#include "app/debug/debug_host.h"
#include "app/settings/modifiers_report.h"
#include "app/settings/settings_keys.h"
#include "app/startup/host_setup.h"
#include "core/title_module.h"

namespace qv {

namespace {

using Handler = std::function<bool(const std::string&, std::string*)>;

// A report whose subject lives in another part of the host; without it the reply says so.
Handler reportOf(HostSetup* host, Handler HostHooks::*report, const char* missing)
{
    return [host, report, missing](const std::string& arguments, std::string* reply) {
        if (host->hooks.*report)
            return (host->hooks.*report)(arguments, reply);
        *reply = missing;
        return true;
    };
}

std::string modifiersText(const HostSetup& host)
{
    return modifiersReport(host.modifiersEdit, host.profile.modifiers, host.settings, host.profile.operands,
                           host.titleModule != nullptr);
}

std::string changesReport(const HostSetup& host)
{
    bool known = true;
    const uint8_t mode = parseCameraMode(host.settings.getString(setting::modernCamera), known);
    std::string text = "the title's changes to its game (TitleModule::changeGame): modern.camera = ";
    text += mode == 1 ? "advanced" : mode == 2 ? "advanced_all" : "console";
    if (!known)
        text += " (the value in the settings is not one this build knows: console)";
    text += "\n";
    const std::string replayNote = host.titleCameraMode();
    if (!replayNote.empty())
        text += "  " + replayNote;
    text += "  " + (host.titleModule ? host.cameraEdit.report() : "no title module for this disc") + "\n";
    if (!host.cameraEdit.ownLine.empty())
        text += "  " + host.cameraEdit.ownLine + "\n";
    if (!host.profile.modifiers.empty())
        text += "the title's modifiers: " + modifiersText(host);
    return text;
}

} // namespace

void HostSetup::addCommands(DebugHost& host)
{
    HostSetup* self = this;
    host.beforeCommand = [self] { self->recall("a command on the debug port"); };
    auto add = [&host](const char* name, const char* help, Handler handler) {
        host.commands.push_back({name, help, std::move(handler)});
    };
    add("threads",
        "who makes the world's pictures: the pictures' thread, how often the renderer was lent and what this thread "
        "waited for it (docs/RENDER_THREAD.md); `threads stall MS`: the pictures' loop made to stand still that long "
        "once, the renderer in hand - the watchdog's control (not in a distribution); `threads reach`: this thread "
        "made to reach the backend once without asking for the renderer first, at the next lend - the control for "
        "the renderer being taken back all the same",
        reportOf(self, &HostHooks::threads, "no pictures' thread in this host\n"));
    add("world",
        "modern.world: the title's steps, what is drawn between them, cuts, the bodies placed, and why a refresh is "
        "the game's; `world steps`: the two steps kept, as the title described them; `world streaks`: the lamps' "
        "streak quads; `world prims`: the title's effects' primitives, as a display list prints them; "
        "`world dial [N V]`: the stage's lamp dials, held at V while the world runs",
        reportOf(self, &HostHooks::world, "no modern world in this host\n"));
    add("stage", "the world the last frame was of, and `stage export DIR` as a folder (docs/STAGE.md)",
        reportOf(self, &HostHooks::stage, "no stage in this host\n"));
    add("display",
        "[modes]  the display's mode under the window - set, wanted, put back - and `modes` what the monitor offers "
        "(app/display/display_mode)",
        [self](const std::string& arguments, std::string* reply) {
            return self->display.displayCommand(arguments, *reply);
        });
    add("perf",
        "[save PATH]  the performance kept: what each frame and present took and what the display did with them "
        "(app/recordings/perf_record); save: what is kept, to PATH (tools/perf reads it)",
        [self](const std::string& arguments, std::string* reply) {
            if (!arguments.starts_with("save ")) {
                *reply = self->hooks.perfSummary ? self->hooks.perfSummary() : "no performance record in this host\n";
                return true;
            }
            const std::string path = arguments.substr(5);
            std::string reason = "no performance record in this host";
            if (!checkClientPath(path, reason) || !self->hooks.perfSave || !self->hooks.perfSave(path, reason)) {
                *reply = reason;
                return false;
            }
            *reply = "wrote " + path + "\n";
            return true;
        });
    add("changes",
        "the title's changes to its own game this run (`modern.camera`; TitleModule::changeGame, core/game_edit): "
        "stores, refusals, what is standing, and the title's own line",
        [self](const std::string& arguments, std::string* reply) {
            if (self->hooks.changes)
                return self->hooks.changes(arguments, reply);
            *reply = changesReport(*self);
            return true;
        });
    add("modifiers",
        "the title's modifiers (core/title_facts, docs/MODIFIERS.md): which are in force and what the settings say, "
        "each one's parameters, and what its module's editor has done",
        [self](const std::string&, std::string* reply) {
            *reply = modifiersText(*self);
            return true;
        });
    add("disc",
        "the disc in the drive, what its game says about its disc, and the player's change of discs when it asks "
        "for another (app/disc/disc_change)",
        [self](const std::string& arguments, std::string* reply) {
            if (self->hooks.disc)
                return self->hooks.disc(arguments, reply);
            *reply = "no machine";
            return false;
        });
    add("title", "ARGS...  a diagnostic of the title module's own (TitleModule::debugCommand; `title help`)",
        [self](const std::string& arguments, std::string* reply) {
            if (!self->titleModule) {
                *reply = "no title module for this disc";
                return false;
            }
            // Runs of blanks part the words; the module is given them joined by single blanks.
            std::string words;
            size_t at = 0;
            while ((at = arguments.find_first_not_of(' ', at)) != std::string::npos) {
                const size_t end = arguments.find(' ', at);
                words += (words.empty() ? "" : " ") + arguments.substr(at, end - at);
                at = end;
            }
            return self->titleModule->debugCommand(words, *reply);
        });
}

} // namespace qv
