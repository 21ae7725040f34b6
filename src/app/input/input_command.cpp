#include "app/input/player_input.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"
#include "console/system.h"
#include "platform/log.h"

namespace qv {

namespace {

constexpr const char* commandUsage =
    "input [mark NOTE | live | context [NAME|none|auto] | key NAME down|up|tap [FRAMES] | "
    "key release | mouse [move DX DY [FRAMES] | stop]]";
constexpr const char* keyUsage = "input key NAME down|up|tap [FRAMES], or input key release";
constexpr const char* moveUsage =
    "input mouse move DX DY [FRAMES]: counts a frame, right and down positive; FRAMES -1 until `input mouse stop`";
// A tap with no frame count presses the key this long.
constexpr int32_t tapFrames = 12;

std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, ' ');)
        if (!word.empty())
            words.push_back(word);
    return words;
}

} // namespace

bool PlayerInput::inputCommand(const std::string& arguments, std::string& reply)
{
    InputRecorder& recorder = host.recorder;
    if (arguments.starts_with("mark")) {
        if (!recorder.historyOn) {
            reply = "no input history is being kept";
            return false;
        }
        if (host.machine)
            recorder.mark(host.machine->frameCounter, arguments.size() > 5 ? arguments.substr(5) : std::string());
        reply = recorder.report();
        return true;
    }
    if (arguments == "live") {
        if (!recorder.replaying) {
            reply = "no input replay is running";
            return false;
        }
        if (recorder.endReplay())
            logLine("input replay", "ended at frame %llu by request; live input from here. %s",
                    static_cast<unsigned long long>(recorder.endFrame), recorder.fingerprintSummary().c_str());
        reply = recorder.report();
        return true;
    }
    if (arguments == "context" || arguments.starts_with("context "))
        return contextCommand(arguments == "context" ? std::string() : arguments.substr(8), reply);
    if (arguments.starts_with("key "))
        return keyCommand(arguments.substr(4), reply);
    if (arguments == "mouse" || arguments.starts_with("mouse "))
        return mouseCommand(arguments, reply);
    if (!arguments.empty()) {
        reply = commandUsage;
        return false;
    }
    reply = inputReport();
    return true;
}

bool PlayerInput::contextCommand(const std::string& name, std::string& reply)
{
    if (name.empty()) {
        reply = describeContexts();
        return true;
    }
    if (name == "auto") {
        context.held = false;
        reply = "the keys follow the profile's rules from the next frame\n";
        return true;
    }
    int32_t index = -1;
    if (name != "none") {
        index = controls.indexOfContext(name);
        if (index < 0) {
            reply = "no context called '" + name + "' in the profile";
            return false;
        }
    }
    context.held = true;
    context.heldContext = index;
    reply = "the keys are read in " + contextName(index) + " from the next frame until `input context auto`\n";
    return true;
}

bool PlayerInput::keyCommand(const std::string& rest, std::string& reply)
{
    const std::vector<std::string> words = wordsOf(rest);
    if (words.size() == 1 && words[0] == "release") {
        keyMap.releaseInjected();
        reply = "the debugger holds no keys\n";
        return true;
    }
    if (words.size() < 2) {
        reply = keyUsage;
        return false;
    }
    int32_t count = 0;
    if (words[1] == "down") {
        count = -1;
    } else if (words[1] == "tap") {
        count = words.size() > 2 ? int32_t(std::strtol(words[2].c_str(), nullptr, 10)) : tapFrames;
        if (count < 1) {
            reply = "a tap is at least one frame";
            return false;
        }
    } else if (words[1] != "up") {
        reply = "input key NAME down|up|tap [FRAMES]";
        return false;
    }
    std::string reason;
    if (!keyMap.injectKey(words[0], count, reason)) {
        reply = reason;
        return false;
    }
    const std::string injected = keyMap.describeInjected();
    reply = "the debugger's keys: " + (injected.empty() ? std::string("none") : injected) + "\n";
    return true;
}

bool PlayerInput::mouseCommand(const std::string& arguments, std::string& reply)
{
    if (arguments == "mouse stop") {
        mouse.debuggerDx = mouse.debuggerDy = mouse.debuggerFrames = 0;
    } else if (arguments.starts_with("mouse move ")) {
        long dx = 0, dy = 0;
        int frames = 1;
        const int read = std::sscanf(arguments.c_str() + 11, "%ld %ld %d", &dx, &dy, &frames);
        if (read < 2 || frames == 0) {
            reply = moveUsage;
            return false;
        }
        mouse.debuggerDx = int32_t(dx);
        mouse.debuggerDy = int32_t(dy);
        mouse.debuggerFrames = frames < 0 ? -1 : frames;
    } else if (arguments != "mouse") {
        reply = "input mouse [move DX DY [FRAMES] | stop]";
        return false;
    }
    reply = describeMouseState();
    return true;
}

std::string PlayerInput::describeContexts() const
{
    if (controls.rules.empty())
        return "contexts: none in the profile - the base map on every frame\n";
    std::string text = "contexts:";
    for (const std::string& name : controls.contextNames)
        text += " " + name;
    text += "  (" + std::to_string(controls.rules.size()) +
            " rules, first match wins; no match is none, the base map)\n";
    text += "in force: " + contextName(context.inForce) + " since frame " + std::to_string(context.lastChange);
    if (context.held)
        text += ", held by the debugger (`input context auto` lets go)";
    else if (context.rule < 0 || size_t(context.rule) >= controls.rules.size())
        text += ", no rule holds";
    else {
        const ContextRule& rule = controls.rules[size_t(context.rule)];
        text += ", by rule " + std::to_string(context.rule + 1) + ": " + rule.context + " " + rule.condition.text;
    }
    text += "\n";
    if (host.machine && !host.machine->bus.ram.empty()) {
        int32_t rule = -1;
        const int32_t now = controls.matchContext(host.machine->bus.ram.data(), rule);
        text += "the RAM now: " + contextName(now) +
                (rule >= 0 ? " (rule " + std::to_string(rule + 1) + ")" : std::string(" (no rule holds)")) + "\n";
    }
    text += "frames in each:";
    for (size_t i = 0; i < context.framesIn.size(); ++i)
        text += "  " + contextName(int32_t(i) - 1) + " " + std::to_string(context.framesIn[i]);
    text += "\nchanges (the last 16):";
    for (const ContextState::Change& change : context.changes)
        text += "  " + std::to_string(change.frame) + " " + contextName(change.from) + ">" + contextName(change.to);
    text += "\n";
    for (size_t c = 0; c < controls.contextNames.size(); ++c) {
        const std::string keys = keyMap.describeContext(int32_t(c));
        text += "keys in " + controls.contextNames[c] + ": " + (keys.empty() ? "as the base" : keys) + "\n";
    }
    const std::string heldThrough = keyMap.describeHeldThrough();
    if (!heldThrough.empty())
        text += "held through a change of meaning, nothing until let go: " + heldThrough + "\n";
    const std::string injected = keyMap.describeInjected();
    if (!injected.empty())
        text += "the debugger's keys: " + injected + "\n";
    return text;
}

std::string PlayerInput::inputReport() const
{
    std::string text = host.recorder.report() + host.cameraMode();
    text += "keyboard (" + controlsSource() + "): " + keyMap.describe(0) + "\n";
    if (!unbound.empty())
        text += "not bound: " + unbound + "\n";
    for (const std::string& problem : controlsFile.problems)
        text += "controls: " + problem + "\n";
    if (controlsFile.problemsLeftOut > 0)
        text += "controls: and " + std::to_string(controlsFile.problemsLeftOut) + " more problems, not listed\n";
    text += describeMouseState();
    if (!controls.rules.empty())
        text += describeContexts();
    text += pads->describe(
        host.settings.getString(setting::inputGamepad.name, std::string(setting::inputGamepad.defaultText)));
    if (controls.analogAsked)
        text += std::string("title asks for ") + (controls.analogOn ? "analog" : "digital") + " mode at boot\n";
    return text;
}

} // namespace qv
