// Reading the settings again and putting them in force, the held mode and HUD, and the
// `settings` command.

#include "app/startup/host_setup.h"

#include "app/input/host_keys.h"
#include "app/settings/settings_keys.h"
#include "platform/log.h"
#include "render/renderer.h"

#include <cstdio>

namespace qv {

namespace {

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool HostSetup::reloadSettings(std::string& answer)
{
    recall("the settings read again");
    const std::string keys = hooks.reloadControls ? hooks.reloadControls() : std::string();
    std::string reason;
    if (rereadSettings(reason)) {
        applySettingsInForce(answer, false);
        if (!keys.empty())
            answer += (answer.empty() ? "" : "\n") + keys;
        return true;
    }
    answer = reason + " - the settings in force are unchanged";
    if (!keys.empty())
        answer += "\n" + keys;
    return false;
}

void HostSetup::applySettingsInForce(std::string& report, bool keepFullscreen)
{
    IRenderer* before = presentation.current();
    const std::string nameBefore = before ? before->name() : "";
    selectFromSettings();
    if (!keepFullscreen)
        display.fullscreenOverride.clear();
    applyDisplayOutput();
    if (hooks.applyInputSettings)
        hooks.applyInputSettings();
    IRenderer* after = presentation.current();
    const std::string nameAfter = after ? after->name() : "";
    char tail[200];
    std::snprintf(tail, sizeof tail, ": %zu keys; renderer %s%s", settings.keyOrder.size(), nameAfter.c_str(),
                  nameAfter != nameBefore ? " (switched)" : "");
    report = "settings re-read from " + settings.describeFiles() + tail;
    for (const std::string& note : settings.notes)
        report += "\nsettings: " + note;
}

void HostSetup::followBackend(std::string* report)
{
    if (!settings.needsRereading())
        return;
    std::string reason;
    if (!rereadSettings(reason)) {
        logStatus("settings", "%s - the settings in force are unchanged", reason.c_str());
        return;
    }
    std::string own;
    applySettingsInForce(own, true);
    if (report)
        *report += "\n" + own;
    else
        logStatus("mode", "%s", own.c_str());
}

bool HostSetup::changeMode(const std::string& word, std::string& text)
{
    recall("a change of mode");
    const std::string heldBefore = settings.heldMode;
    if (settings.takeModeWord(word, &text)) {
        std::string reason;
        if (rereadSettings(reason)) {
            const std::string heldRenderer = rendererOverride;
            rendererOverride.clear();
            applySettingsInForce(text, false);
            if (!heldRenderer.empty())
                text += "\n--renderer " + heldRenderer + " no longer holds the backend: the mode's own is in force";
            followBackend(&text);
            return true;
        }
        settings.heldMode = heldBefore;
        text += reason;
    }
    text += " - the mode and the settings in force are unchanged";
    return false;
}

bool HostSetup::changeHud(const std::string& word, std::string& text)
{
    recall("a change of HUD");
    const bool wasHeld = !settings.heldHud.empty();
    const std::string heldBefore = settings.heldHud;
    std::string scratch;
    bool ok = settings.takeHudWord(word, &scratch);
    if (ok && !settings.heldHud.empty()) {
        settings.holdHud();
    } else if (ok && wasHeld && !rereadSettings(scratch)) {
        settings.heldHud = heldBefore;
        ok = false;
    }
    if (!ok) {
        text = scratch.starts_with("settings hud")
                   ? scratch
                   : scratch + " - the HUD's hold and the settings in force are unchanged";
        return false;
    }
    text.clear();
    const bool held = !settings.heldHud.empty();
    if (wasHeld && !held) {
        applySettingsInForce(text, true);
        followBackend(&text);
        text += "\n";
    }
    text += "HUD " + settings.hudInForce();
    if (held)
        text += ", held for this session (`settings hud file` lets the files decide again)";
    else
        text += ", the files' (" + settings.keySource(setting::modernHud.name) + ")";
    IRenderer* current = presentation.current();
    if (current && !current->supports("hud"))
        text += std::string("; the ") + current->name() + " backend draws the game's own HUD whatever this says";
    return true;
}

bool HostSetup::settingsCommand(const std::string& arguments, std::string& reply)
{
    recall("the settings command");
    if (arguments.starts_with("set") && (arguments.size() == 3 || arguments[3] == ' ')) {
        std::string rest = arguments.size() > 4 ? arguments.substr(4) : std::string();
        rest.erase(0, std::min(rest.size(), rest.find_first_not_of(" \t")));
        const size_t blank = rest.find_first_of(" \t");
        if (rest.empty() || blank == std::string::npos) {
            reply = "settings set KEY VALUE";
            return false;
        }
        const std::string key = rest.substr(0, blank);
        std::string value = rest.substr(blank + 1);
        value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
        while (!value.empty() && (isBlankChar(value.back()) || value.back() == '\r'))
            value.pop_back();
        const bool had = settings.values.count(key) != 0;
        if (settings.setInMemory(key, value)) {
            const std::string name = canonicalKey(key);
            const auto source = settings.sources.find(name);
            if (source != settings.sources.end() && source->second == SettingSource::HeldAtModern) {
                reply = key + " = " + settings.getString(name, "") + " in place of " + value + ": " +
                        settings.keySource(name) + "\n";
                return true;
            }
            reply = key + " = " + value + (had ? "" : "   (a key this file did not have)") +
                    "\n  in force from the next frame; the file on disk is unchanged\n";
            return true;
        }
        reply = key + " stays " + settings.getString(key, "") + ": " + settings.fixedNote(canonicalKey(key)) + "\n";
        return false;
    }
    if (arguments == "reload") {
        std::string answer;
        const bool ok = reloadSettings(answer);
        reply = answer + "\n";
        return ok;
    }
    if (arguments == "mode") {
        reply = settings.describeModes();
        return true;
    }
    if (arguments.starts_with("mode ")) {
        std::string text;
        const bool ok = changeMode(arguments.substr(5), text);
        reply = text + "\n";
        return ok;
    }
    if (arguments == "hud") {
        reply = settings.describeHud();
        return true;
    }
    if (arguments.starts_with("hud ")) {
        std::string text;
        const bool ok = changeHud(arguments.substr(4), text);
        reply = text + "\n";
        return ok;
    }
    if (arguments.empty()) {
        IRenderer* current = presentation.current();
        reply = settings.describeKeys() + "renderer now: " + (current ? current->name() : "none") + "\n";
        return true;
    }
    reply = "settings [reload | set KEY VALUE | mode [NAME | next | file] | hud [NAME | next | file]]";
    return false;
}

void HostSetup::fillKeyActions(HostKeyActions& actions)
{
    actions.renderer = [this](const std::string& word, std::string& answer) { return selectRenderer(word, answer); };
    actions.reloadSettings = [this](std::string& answer) { reloadSettings(answer); };
    actions.mode = [this](const std::string& word, std::string& answer) { return changeMode(word, answer); };
    actions.hud = [this](const std::string& word, std::string& answer) { return changeHud(word, answer); };
}

} // namespace qv
