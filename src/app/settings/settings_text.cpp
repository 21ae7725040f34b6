#include "app/settings/settings_text.h"

#include "base/text_utils.h"

namespace qv {

std::vector<SettingsText::Line> SettingsText::lines() const
{
    std::vector<Line> result;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t lineEnd = newline == std::string::npos ? text.size() : newline;
        Line line;
        line.end = newline == std::string::npos ? text.size() : newline + 1;

        size_t contentEnd = text.find_first_of("#;", start);
        if (contentEnd == std::string::npos || contentEnd > lineEnd)
            contentEnd = lineEnd;
        size_t begin = start;
        while (begin < contentEnd && isBlank(text[begin]))
            ++begin;
        while (contentEnd > begin && isBlank(text[contentEnd - 1]))
            --contentEnd;

        if (contentEnd > begin && text[begin] == '[' && text[contentEnd - 1] == ']') {
            line.isSection = true;
            section = std::string(trimBlanks(std::string_view(text).substr(begin + 1, contentEnd - begin - 2)));
        } else if (contentEnd > begin) {
            const size_t equals = text.find('=', begin);
            if (equals < contentEnd) {
                size_t nameEnd = equals;
                while (nameEnd > begin && isBlank(text[nameEnd - 1]))
                    --nameEnd;
                const std::string name = text.substr(begin, nameEnd - begin);
                size_t valueBegin = equals + 1;
                while (valueBegin < contentEnd && isBlank(text[valueBegin]))
                    ++valueBegin;
                line.isKey = true;
                line.key = section.empty() ? name : section + "." + name;
                line.equals = equals;
                line.valueBegin = valueBegin;
                line.valueEnd = contentEnd > valueBegin ? contentEnd : valueBegin;
            }
        }
        line.section = section;
        start = size_t(line.end);
        result.push_back(std::move(line));
    }
    return result;
}

bool SettingsText::get(const std::string& key, std::string* value) const
{
    const std::vector<Line> all = lines();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->isKey || it->key != key)
            continue;
        if (value) {
            const size_t begin = std::min<size_t>(it->valueBegin, text.size());
            const size_t end = std::min<size_t>(it->valueEnd, text.size());
            *value = text.substr(begin, end > begin ? end - begin : 0);
        }
        return true;
    }
    return false;
}

bool SettingsText::set(const std::string& key, const std::string& value)
{
    std::string current;
    if (get(key, &current) && current == value)
        return false;

    const size_t dot = key.find('.');
    const std::string section = dot == std::string::npos ? std::string() : key.substr(0, dot);
    const std::string name = dot == std::string::npos ? key : key.substr(dot + 1);
    const std::vector<Line> all = lines();

    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->isKey || it->key != key)
            continue;
        if (it->valueBegin == it->valueEnd && it->valueBegin == it->equals + 1)
            text.insert(it->valueBegin, " " + value);
        else
            text.replace(it->valueBegin, it->valueEnd - it->valueBegin, value);
        return true;
    }

    const size_t firstNewline = text.find('\n');
    const std::string lineEnd = firstNewline != std::string::npos && firstNewline > 0 && text[firstNewline - 1] == '\r'
                                    ? "\r\n"
                                    : "\n";
    const std::string newLine = name + " = " + value;

    size_t place = std::string::npos;
    for (const Line& line : all)
        if (line.isKey && line.section == section)
            place = line.end;
    if (place == std::string::npos)
        for (const Line& line : all)
            if (line.isSection && line.section == section) {
                place = line.end;
                break;
            }

    if (place != std::string::npos) {
        const std::string before = place > 0 && text[place - 1] != '\n' ? lineEnd : std::string();
        text.insert(place, before + newLine + lineEnd);
    } else if (!section.empty()) {
        if (!text.empty() && text.back() != '\n')
            text += lineEnd;
        if (!text.empty())
            text += lineEnd;
        text += "[" + section + "]" + lineEnd + newLine + lineEnd;
    } else {
        text.insert(0, newLine + lineEnd);
    }
    return true;
}

} // namespace qv
