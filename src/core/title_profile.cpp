#include "core/title_profile.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>

#include "base/number_text.h"
#include "base/text_utils.h"
#include "base/yes_no_word.h"
#include "core/title_module.h"
#include "platform/file_read.h"

namespace qv {

namespace {

constexpr std::size_t longestLine = 1023;

bool isStageNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The value after "KEY=" when the word starts with it.
bool fieldValue(const std::string& word, const char* key, std::string& value)
{
    const std::string prefix = std::string(key) + "=";
    if (word.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = word.substr(prefix.size());
    return true;
}

// Four numbers separated by commas, each in the base its prefix names; text after the
// fourth is ignored.
bool readRegion(const std::string& text, int32_t (&out)[4])
{
    const char* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*at != ',')
                return false;
            ++at;
        }
        char* end = nullptr;
        const long long value = std::strtoll(at, &end, 0);
        if (end == at)
            return false;
        out[i] = clampToInt32(value);
        at = end;
    }
    return true;
}

// The position of the word in the list, or -1.
int wordIndex(const std::string& word, std::initializer_list<const char*> list)
{
    int index = 0;
    for (const char* entry : list) {
        if (word == entry)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

std::string titleProfilePath(const TitleModule* module, const std::string& serial)
{
    if (!module)
        return "title/" + serial + ".profile";
    const std::string folder = module->folder();
    const std::size_t cut = folder.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? folder : folder.substr(cut + 1);
    return folder + "/" + last + ".profile";
}

bool TitleProfile::appliesToRelease(std::vector<std::string>& words) const
{
    std::string release;
    bool named = false;
    for (std::size_t i = 1; i < words.size();) {
        if (words[i].size() > 8 && words[i].compare(0, 8, "release=") == 0) {
            release = words[i].substr(8);
            named = true;
            words.erase(words.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (!named)
        return true;
    return release == releaseRead || (release == "pressed" && releaseRead.empty());
}

void TitleProfile::countMalformed(const std::string& reason)
{
    ++malformed;
    if (firstMalformed.empty())
        firstMalformed = reason;
}

bool TitleProfile::read(const std::string& filePath, std::string* error)
{
    path = filePath;
    // Hand-written lines of addresses and names: a profile near this is no profile.
    constexpr plat::FileCap profileCap{"a title profile", 16u << 20};
    std::string bytes;
    std::string reason;
    if (!plat::readWholeFile(filePath, profileCap, bytes, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    std::istringstream file(std::move(bytes));
    std::string text;
    while (std::getline(file, text)) {
        // A longer line is taken as several of the longest length.
        std::size_t at = 0;
        do {
            readLine(splitWords(text.substr(at, longestLine).c_str()));
            at += longestLine;
        } while (at < text.size());
    }
    finish();
    return true;
}

void TitleProfile::readLine(std::vector<std::string> words)
{
    ++lines;
    if (words.empty())
        return;
    if (!appliesToRelease(words)) {
        ++otherRelease;
        return;
    }
    ++directives;
    std::string reason;
    if (readControlsLine) {
        bool isControls = false;
        const bool taken = readControlsLine(words, isControls, reason);
        if (isControls) {
            if (!taken)
                countMalformed(reason);
            return;
        }
    }
    bool taken = false;
    if (readHostDirective(words, reason, taken)) {
        if (!taken)
            countMalformed(reason);
        return;
    }
    if (!titleModule) {
        ++unrecognised;
        return;
    }
    reason.clear();
    if (!titleModule->readDirective(words, reason))
        ++unrecognised;
    else if (!reason.empty())
        countMalformed(reason);
}

bool TitleProfile::readHostDirective(const std::vector<std::string>& words, std::string& reason, bool& taken)
{
    const std::string& first = words[0];
    if (first == "anchor")
        taken = readAnchor(words, reason);
    else if (first == "analog")
        taken = readAnalog(words, reason);
    else if (first == "param")
        taken = operands.readParam(words, reason);
    else if (first == "widescreen")
        taken = readWidescreen(words, reason);
    else if (first == "operand")
        taken = operands.readOperand(words, reason);
    else if (first == "modifier")
        taken = readModifier(words, reason);
    else if (first == "settings_lock")
        taken = readSettingsLock(words, reason);
    else if (first == "advanced_stages")
        taken = readAdvancedStages(words, reason);
    else if (first == "describes_world" || first == "path_traced" || first == "colour_graded") {
        taken = words.size() == 1;
        if (!taken)
            reason = first + " takes nothing after it";
        else if (first == "describes_world")
            describesWorld = true;
        else if (first == "path_traced")
            pathTraced = true;
        else
            colourGraded = true;
    } else if (first == "feedback_pictures") {
        const std::string value = words.size() == 2 ? words[1] : std::string();
        uint32_t count = 0;
        taken = value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos &&
                readWholeUint32(value, 10, count) && count <= 8;
        if (taken)
            feedbackPictures = count;
        else
            reason = "feedback_pictures N: N is 0 to 8";
    } else {
        return false;
    }
    return true;
}

bool TitleProfile::readWidescreen(const std::vector<std::string>& words, std::string& reason)
{
    std::string condition;
    for (std::size_t i = 1; i < words.size(); ++i)
        condition += (i > 1 ? " " : "") + words[i];
    std::string why;
    if (!widescreenCondition.parse(condition, why)) {
        reason = "widescreen: " + why;
        return false;
    }
    return true;
}

bool TitleProfile::readAnalog(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() != 2) {
        reason = "analog: on|off";
        return false;
    }
    const std::string& value = words[1];
    const std::optional<bool> asked = readYesNoWord(value);
    if (!asked) {
        reason = "analog: on|off, not " + value;
        return false;
    }
    analogOn = *asked;
    analogAsked = true;
    return true;
}

bool TitleProfile::readAdvancedStages(const std::vector<std::string>& words, std::string& reason)
{
    advancedStagesGiven = true;
    bool good = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& name = words[i];
        bool valid = true;
        for (char c : name)
            valid = valid && isStageNameChar(c);
        if (!valid) {
            if (good)
                reason = "advanced_stages " + name + ": a stage folder's name is letters, digits, _ and -";
            good = false;
            continue;
        }
        bool listed = false;
        for (const std::string& stage : advancedStages)
            listed = listed || stage == name;
        if (!listed)
            advancedStages.push_back(name);
    }
    return good;
}

bool TitleProfile::readAnchor(const std::vector<std::string>& words, std::string& reason)
{
    AnchorRule rule;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::string value;
        if (fieldValue(word, "tex", value)) {
            rule.texHash = std::strtoull(value.c_str(), nullptr, 16);
            if (rule.texHash == 0) {
                reason = "anchor: tex must be a non-zero hex hash";
                return false;
            }
        } else if (fieldValue(word, "region", value)) {
            if (!readRegion(value, rule.region)) {
                reason = "anchor: region=X0,Y0,X1,Y1";
                return false;
            }
        } else if (fieldValue(word, "size", value)) {
            const std::size_t x = value.find('x');
            if (x == std::string::npos) {
                reason = "anchor: size=WxH";
                return false;
            }
            const long long width = std::strtoll(value.substr(0, x).c_str(), nullptr, 10);
            const long long height = std::strtoll(value.substr(x + 1).c_str(), nullptr, 10);
            if (width <= 0 || height <= 0) {
                reason = "anchor: size=WxH, both above 0";
                return false;
            }
            rule.size[0] = clampToInt32(width);
            rule.size[1] = clampToInt32(height);
        } else if (fieldValue(word, "x", value)) {
            const int mode = wordIndex(value, {"center", "left", "right", "stretch", "repeat"});
            if (mode < 0) {
                reason = "anchor: x=center|left|right|stretch|repeat";
                return false;
            }
            rule.xMode = AnchorX(mode); // the words are in the enum's order
        } else if (fieldValue(word, "y", value)) {
            const int mode = wordIndex(value, {"center", "top", "bottom", "stretch"});
            if (mode < 0) {
                reason = "anchor: y=center|top|bottom|stretch";
                return false;
            }
            rule.yMode = AnchorY(mode);
        } else {
            reason = "anchor: unknown field " + word;
            return false;
        }
    }
    anchorRules.push_back(rule);
    return true;
}

void TitleProfile::finish()
{
    std::string reason;
    if (!operands.prepare(reason)) {
        countMalformed(reason);
        operands.dropSites();
    }
    sortModifiers();
    reason.clear();
    if (checkControls && !checkControls(reason))
        countMalformed(reason);
}

std::string TitleProfile::countLine() const
{
    std::string line = "title profile " + path + ": " + std::to_string(directives) + " directives, " +
                       std::to_string(anchorRules.size()) + " anchor rules";
    if (otherRelease)
        line += ", " + std::to_string(otherRelease) + " for another release";
    if (!releaseRead.empty())
        line += ", the " + releaseRead + " release's read";
    if (unrecognised)
        line += ", " + std::to_string(unrecognised) + " unknown to this engine";
    if (malformed)
        line += ", " + std::to_string(malformed) + " malformed (first: " + firstMalformed + ")";
    return line;
}

} // namespace qv
