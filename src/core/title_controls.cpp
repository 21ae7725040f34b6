#include "core/title_controls.h"

#include <cstdio>
#include <optional>

#include "base/text_utils.h"

namespace qv {

namespace {

const char* const noTarget = "no button or stick direction called '";

struct DefaultBinding {
    const char* target;
    const char* key;
};

// The engine's own map, used until a profile's first `key` line replaces it.
constexpr DefaultBinding defaultMap[] = {
    {"up", "up"},         {"down", "down"}, {"left", "left"}, {"right", "right"}, {"start", "enter"},
    {"select", "rshift"}, {"cross", "z"},   {"circle", "x"},  {"square", "a"},    {"triangle", "s"},
    {"l1", "q"},          {"r1", "w"},      {"l2", "1"},      {"r2", "2"},
};

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isContextName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

std::vector<std::string> splitAtCommas(const std::string& text, bool keepEmpty)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (keepEmpty || !item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

// A comma list of context names; false when any item is empty or not a name.
bool readContextList(const std::string& text, std::vector<std::string>& names)
{
    names = splitAtCommas(text, true);
    for (const std::string& name : names)
        if (!isContextName(name))
            return false;
    return true;
}

// Splits TARGET=KEYS; false unless both sides hold at least one character.
bool splitBinding(const std::string& word, std::string& target, std::vector<std::string>& keys)
{
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 >= word.size())
        return false;
    target = word.substr(0, equals);
    keys = splitAtCommas(word.substr(equals + 1), false);
    return true;
}

std::string joinWords(const std::vector<std::string>& words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

bool isControlsWord(const std::string& first)
{
    return first == "key" || first.starts_with("key@") || first == "context" || first == "mouse_axes" ||
           first == "action";
}

bool declared(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& known : names)
        if (known == name)
            return true;
    return false;
}

std::string undeclaredReason(const char* what, const std::string& name)
{
    return std::string(what) + ": no context called '" + name + "' (a `context " + name + " EXPR` line names one)";
}

} // namespace

TitleControls::TitleControls()
{
    for (const DefaultBinding& binding : defaultMap)
        base.push_back({*padTargetOfName(binding.target), false, binding.key});
}

bool TitleControls::readLine(const std::vector<std::string>& words, bool& isControls, std::string& reason)
{
    isControls = false;
    if (words.empty() || !isControlsWord(words[0]))
        return true;
    isControls = true;
    const std::string& first = words[0];
    if (first == "key")
        return readKey(words, reason);
    if (first.starts_with("key@"))
        return readLayer(words, reason);
    if (first == "context")
        return readContext(words, reason);
    if (first == "mouse_axes")
        return readMouseAxes(words, reason);
    return readAction(words, reason);
}

bool TitleControls::readKey(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() < 2) {
        reason = "key: needs TARGET=KEY";
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        std::string target;
        std::vector<std::string> keys;
        if (!splitBinding(words[i], target, keys)) {
            reason = "key: " + words[i] + " is not TARGET=KEY";
            return false;
        }
        if (target == "none") {
            reason = "none= is for a layer (key@CONTEXT), not the base map";
            return false;
        }
        const std::optional<PadTarget> pad = padTargetOfName(target);
        if (!pad) {
            reason = noTarget + target + "'";
            return false;
        }
        if (!baseReplaced) {
            base.clear();
            baseReplaced = true;
        }
        for (const std::string& key : keys)
            base.push_back({*pad, false, key});
    }
    return true;
}

bool TitleControls::readLayer(const std::vector<std::string>& words, std::string& reason)
{
    const std::string list = words[0].substr(4);
    const std::string prefix = "key@" + list + ": ";
    KeyLayer layer;
    if (!readContextList(list, layer.contexts)) {
        reason = prefix + "a context is a name of letters, digits and _";
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        std::string target;
        std::vector<std::string> keys;
        if (!splitBinding(words[i], target, keys)) {
            reason = prefix + words[i] + " is not TARGET=KEY";
            return false;
        }
        const bool none = target == "none";
        const std::optional<PadTarget> pad = none ? PadTarget{} : padTargetOfName(target);
        if (!pad) {
            reason = prefix + noTarget + target + "'";
            return false;
        }
        for (const std::string& key : keys)
            layer.bindings.push_back({*pad, none, key});
    }
    if (layer.bindings.empty()) {
        reason = prefix + "needs TARGET=KEY";
        return false;
    }
    layers.push_back(std::move(layer));
    return true;
}

bool TitleControls::readContext(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() < 3) {
        reason = "context: NAME EXPR";
        return false;
    }
    const std::string& name = words[1];
    if (!isContextName(name)) {
        reason = "context: a name of letters, digits and _, not '" + name + "'";
        return false;
    }
    ContextRule rule;
    rule.context = name;
    std::string why;
    if (!rule.condition.parse(joinWords(words, 2), why)) {
        reason = "context " + name + ": " + why;
        return false;
    }
    rules.push_back(std::move(rule));
    if (!declared(contextNames, name))
        contextNames.push_back(name);
    return true;
}

bool TitleControls::readMouseAxes(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() != 2) {
        reason = "mouse_axes: NAME[,NAME...]";
        return false;
    }
    std::vector<std::string> names;
    if (!readContextList(words[1], names)) {
        reason = "mouse_axes: a context is a name of letters, digits and _";
        return false;
    }
    mouseAxes = std::move(names);
    mouseAxesGiven = true;
    return true;
}

bool TitleControls::readAction(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() < 3) {
        reason = "action: TARGET NAME";
        return false;
    }
    const std::string& target = words[1];
    if (!padTargetOfName(target)) {
        reason = std::string("action: ") + noTarget + target + "'";
        return false;
    }
    const std::string name = joinWords(words, 2);
    for (PadAction& action : actions) {
        if (action.target == target) {
            action.name = name;
            return true;
        }
    }
    actions.push_back({target, name});
    return true;
}

bool TitleControls::checkContexts(std::string& reason)
{
    bool removed = false;
    const auto note = [&](const char* what, const std::string& name) {
        if (!removed)
            reason = undeclaredReason(what, name);
        removed = true;
    };
    std::vector<KeyLayer> kept;
    for (KeyLayer& layer : layers) {
        bool good = true;
        for (const std::string& name : layer.contexts) {
            if (!declared(contextNames, name)) {
                note("key@", name);
                good = false;
                break;
            }
        }
        if (good)
            kept.push_back(std::move(layer));
    }
    layers = std::move(kept);
    std::vector<std::string> axes;
    for (const std::string& name : mouseAxes) {
        if (declared(contextNames, name))
            axes.push_back(name);
        else
            note("mouse_axes", name);
    }
    mouseAxes = std::move(axes);
    return !removed;
}

int32_t TitleControls::matchContext(const uint8_t* ram, int32_t& rule) const
{
    rule = -1;
    if (!ram)
        return -1;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].condition.holds(ram)) {
            rule = int32_t(i);
            return indexOfContext(rules[i].context);
        }
    }
    return -1;
}

int32_t TitleControls::indexOfContext(const std::string& name) const
{
    for (size_t i = 0; i < contextNames.size(); ++i)
        if (contextNames[i] == name)
            return int32_t(i);
    return -1;
}

bool rereadControls(const std::string& path, TitleControls& controls, const ControlsLineCheck& lineCheck,
                    std::string& reason)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        reason = "cannot open " + path;
        return false;
    }
    TitleControls fresh;
    fresh.analogOn = controls.analogOn;
    fresh.analogAsked = controls.analogAsked;
    bool failed = false;
    const auto fail = [&](const std::string& why) {
        if (!failed)
            reason = why;
        failed = true;
    };
    char line[1024];
    uint32_t number = 0;
    while (std::fgets(line, sizeof line, file)) {
        ++number;
        const std::vector<std::string> words = splitWords(line);
        bool isControls = false;
        std::string why;
        if (!fresh.readLine(words, isControls, why)) {
            fail(path + " line " + std::to_string(number) + ": " + why);
            continue;
        }
        if (!isControls || !(words[0] == "key" || words[0].starts_with("key@")) || !lineCheck)
            continue;
        // The line alone, so that a bad key name is blamed on its own line.
        TitleControls alone;
        alone.base.clear();
        bool ignored = false;
        if (alone.readLine(words, ignored, why) && !lineCheck(alone, why))
            fail(path + " line " + std::to_string(number) + ": " + why);
    }
    std::fclose(file);
    std::string why;
    if (!fresh.checkContexts(why))
        fail(path + ": " + why);
    if (failed)
        return false;
    controls = std::move(fresh);
    return true;
}

} // namespace qv
