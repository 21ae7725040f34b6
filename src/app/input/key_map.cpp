#include "app/input/key_map.h"

#include "app/input/controls_file.h"
#include "app/input/key_names.h"
#include "core/title_controls.h"

namespace qv {

namespace {

void addProblem(std::string& problems, const std::string& problem)
{
    if (!problems.empty())
        problems += ", ";
    problems += problem;
}

// Shift, ctrl and alt stand for both keys of their pair.
std::vector<int32_t> codesOf(int32_t code)
{
    if (code == 0)
        return {};
    if (code >= 16 && code <= 18)
        return {160 + (code - 16) * 2, 161 + (code - 16) * 2};
    return {code};
}

std::string joinParts(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : "") + parts[i];
    return text;
}

} // namespace

int32_t KeyMap::resolveKey(const std::string& name, const std::string& prefix, std::string& problems)
{
    const int32_t code = keyCodeOfName(name);
    if (code == 0) {
        addProblem(problems, prefix + name + " is not a key");
        return 0;
    }
    if (const char* use = hostKeyUse(code)) {
        addProblem(problems, prefix + name + " is the host's (" + use + ")");
        return 0;
    }
    return code;
}

void KeyMap::build(const TitleControls& controls, std::string& problems, const ControlsFile* file)
{
    contextNames = controls.contextNames;
    lists.assign(contextNames.size() + 1, {});
    keysInUse.clear();
    problems.clear();

    std::array<bool, keyCount> persons{};
    std::vector<PadTarget> rebound;
    std::vector<Entry> personEntries;
    if (file) {
        for (const ControlsFile::Binding& binding : file->bindings) {
            const std::optional<PadTarget> target = padTargetOfName(binding.target);
            if (!target) {
                addProblem(problems, "controls: no target " + binding.target);
                continue;
            }
            rebound.push_back(*target);
            for (const std::string& key : binding.keys) {
                for (int32_t code : codesOf(resolveKey(key, "controls " + binding.target + ": ", problems))) {
                    personEntries.push_back({code, *target});
                    persons[size_t(code)] = true;
                }
            }
        }
    }
    std::vector<Entry>& base = lists[0];
    for (const KeyBinding& binding : controls.base) {
        const int32_t code = resolveKey(binding.key, "", problems);
        bool isRebound = false;
        for (const PadTarget& target : rebound)
            isRebound = isRebound || target == binding.target;
        if (isRebound)
            continue;
        for (int32_t each : codesOf(code))
            if (!persons[size_t(each)])
                base.push_back({each, binding.target});
    }
    base.insert(base.end(), personEntries.begin(), personEntries.end());

    struct Kept {
        int32_t code;
        const KeyBinding* binding;
    };
    std::vector<std::vector<Kept>> kept(controls.layers.size());
    for (size_t l = 0; l < controls.layers.size(); ++l) {
        const KeyLayer& layer = controls.layers[l];
        const std::string prefix = "key@" + joinParts(layer.contexts, ",") + ": ";
        for (const KeyBinding& binding : layer.bindings)
            for (int32_t code : codesOf(resolveKey(binding.key, prefix, problems)))
                if (!persons[size_t(code)])
                    kept[l].push_back({code, &binding});
    }
    for (size_t c = 0; c < contextNames.size(); ++c) {
        std::array<bool, keyCount> used{};
        std::array<bool, keyCount> none{};
        std::vector<size_t> naming;
        for (size_t l = 0; l < controls.layers.size(); ++l) {
            bool names = false;
            for (const std::string& context : controls.layers[l].contexts)
                names = names || context == contextNames[c];
            if (!names)
                continue;
            naming.push_back(l);
            for (const Kept& k : kept[l]) {
                used[size_t(k.code)] = true;
                if (k.binding->none)
                    none[size_t(k.code)] = true;
            }
        }
        std::vector<Entry>& list = lists[c + 1];
        for (const Entry& entry : base)
            if (!used[size_t(entry.code)])
                list.push_back(entry);
        for (size_t l : naming)
            for (const Kept& k : kept[l])
                if (!none[size_t(k.code)])
                    list.push_back({k.code, k.binding->target});
    }

    std::array<bool, keyCount> seen{};
    for (const std::vector<Entry>& list : lists) {
        for (const Entry& entry : list) {
            if (!seen[size_t(entry.code)])
                keysInUse.push_back(entry.code);
            seen[size_t(entry.code)] = true;
        }
    }
    clearKeyState();
}

void KeyMap::clearKeyState()
{
    held.fill(false);
    ignored.fill(false);
    listAtPress.fill(0);
    frontLastFrame = false;
}

bool KeyMap::tryBuild(const TitleControls& controls, const ControlsFile* file, std::string& reason)
{
    KeyMap scratch;
    std::string problems;
    scratch.build(controls, problems, file);
    if (problems.empty())
        return true;
    reason = problems;
    return false;
}

bool KeyMap::tryLine(const TitleControls& controls, std::string& reason)
{
    return tryBuild(controls, nullptr, reason);
}

void KeyMap::describeTarget(size_t list, const NamedPadTarget& target, std::string& text) const
{
    std::string keys;
    for (const Entry& entry : lists[list])
        if (entry.target == target.target)
            keys += (keys.empty() ? "" : "/") + keyNameOfCode(entry.code);
    if (keys.empty())
        return;
    if (!text.empty())
        text += "  ";
    text += std::string(target.name) + "=" + keys;
}

std::string KeyMap::describe(size_t list) const
{
    std::string text;
    if (list >= lists.size())
        return text;
    for (const NamedPadTarget& target : padTargets())
        describeTarget(list, target, text);
    return text;
}

std::string KeyMap::targetsOfKey(size_t list, int32_t code) const
{
    std::string text;
    if (list >= lists.size())
        return text;
    for (const Entry& entry : lists[list]) {
        if (entry.code != code)
            continue;
        const char* name = padTargetName(entry.target);
        text += (text.empty() ? "" : "+") + std::string(name ? name : "?");
    }
    return text;
}

std::string KeyMap::describeContext(int32_t context) const
{
    if (context < 0 || size_t(context) + 1 >= lists.size())
        return {};
    std::vector<std::string> parts;
    for (int32_t code : keysInUse) {
        const std::string mine = targetsOfKey(size_t(context) + 1, code);
        const std::string base = targetsOfKey(0, code);
        if (mine != base)
            parts.push_back(keyNameOfCode(code) + "=" + (mine.empty() ? "nothing" : mine) + " (base " +
                            (base.empty() ? "nothing" : base) + ")");
    }
    return joinParts(parts, "  ");
}

bool KeyMap::usesMouse() const
{
    for (int32_t code : keysInUse)
        if (isMousePseudoKey(code))
            return true;
    return false;
}

size_t KeyMap::listOfContext(int32_t context) const
{
    return context >= 0 && size_t(context) + 1 < lists.size() ? size_t(context) + 1 : 0;
}

} // namespace qv
