#include "app/input/controls_file.h"

#include <filesystem>

#include "app/settings/mode_words.h"
#include "base/number_text.h"
#include "base/text_utils.h"
#include "core/pad_target.h"
#include "platform/file_read.h"

namespace qv {

namespace {

std::string trimmed(std::string_view text)
{
    return std::string(trimBlanks(text));
}

std::filesystem::path pathOfUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

} // namespace

std::string controlsFilePath(const std::string& settingsPath)
{
    return modeFilePath(settingsPath.empty() ? std::string("settings.ini") : settingsPath, "controls");
}

void ControlsFile::clear()
{
    bindings.clear();
    sensitivity = 100;
    hold = true;
    problems.clear();
    problemsLeftOut = 0;
}

bool ControlsFile::load(const std::string& path, std::string& reason)
{
    clear();
    const std::filesystem::path file = pathOfUtf8(path);
    // Every binding with comments stays far under this.
    constexpr plat::FileCap controlsFileCap{"a controls file", 1u << 20};
    std::string text;
    if (!plat::readWholeFile(file, controlsFileCap, text, reason))
        return plat::nothingAt(file);
    parse(text);
    return true;
}

void ControlsFile::parse(const std::string& text)
{
    std::string section;
    bool inSection = false;
    size_t start = 0;
    uint32_t number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const size_t comment = line.find_first_of("#;");
        if (comment != std::string::npos)
            line.resize(comment);
        line = trimmed(line);
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trimmed(std::string_view(line).substr(1, line.size() - 2));
            inSection = true;
            continue;
        }
        std::string problem;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problem = "not NAME = VALUE";
        } else {
            const std::string name = trimmed(std::string_view(line).substr(0, equals));
            const std::string value = trimmed(std::string_view(line).substr(equals + 1));
            if (!inSection)
                problem = "a line before [keys] or [mouse]";
            else if (section == "keys")
                readKeys(name, value, problem);
            else if (section == "mouse")
                readMouse(name, value, problem);
            else
                problem = "no section [" + section + "] in this file";
        }
        if (!problem.empty())
            addProblem("line " + std::to_string(number) + ": " + problem);
    }
}

void ControlsFile::addProblem(std::string problem)
{
    if (problems.size() < keptProblems)
        problems.push_back(std::move(problem));
    else
        ++problemsLeftOut;
}

void ControlsFile::readKeys(const std::string& name, const std::string& value, std::string& problem)
{
    if (!padTargetOfName(name)) {
        problem = "no button or stick direction called '" + name + "'";
        return;
    }
    std::vector<std::string> keys;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        const std::string key = trimmed(std::string_view(value).substr(start, comma - start));
        if (!key.empty())
            keys.push_back(key);
        start = comma + 1;
    }
    for (Binding& binding : bindings) {
        if (binding.target == name) {
            binding.keys = std::move(keys);
            return;
        }
    }
    bindings.push_back({name, std::move(keys)});
}

void ControlsFile::readMouse(const std::string& name, const std::string& value, std::string& problem)
{
    if (name == "sensitivity") {
        int32_t percent = 0;
        if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 4 &&
            readWholeInt32(value, 10, percent) && percent >= 1 && percent <= 1000) {
            sensitivity = percent;
            return;
        }
    } else if (name == "style") {
        if (value == "hold" || value == "recentre" || value == "recenter") {
            hold = value == "hold";
            return;
        }
    }
    problem = "mouse." + name + " = " + value + " is not a value it takes";
}

} // namespace qv
