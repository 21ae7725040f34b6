#include "core/directive_values.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/number_text.h"

namespace qv {

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        items.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return items;
        start = at + 1;
    }
}

} // namespace

bool splitKeyValue(const std::string& word, std::string& key, std::string& value)
{
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
        return false;
    key = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

bool readHex(const std::string& text, uint32_t& out)
{
    return readWholeUint32(text, 16, out);
}

bool readHexList(const std::string& text, std::vector<uint32_t>& out)
{
    std::vector<uint32_t> values;
    for (const std::string& item : splitAt(text, ',')) {
        uint32_t value = 0;
        if (!readHex(item, value))
            return false;
        values.push_back(value);
    }
    out = std::move(values);
    return true;
}

bool readHexItems(const std::string& text, std::size_t count, uint32_t* out)
{
    std::vector<uint32_t> values;
    if (!readHexList(text, values) || values.size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = values[i];
    return true;
}

bool readSmallSet(const std::string& text, uint32_t& out, LargeValue large)
{
    std::vector<uint32_t> values;
    if (!readHexList(text, values))
        return false;
    uint32_t set = 0;
    for (uint32_t value : values) {
        if (value < 32)
            set |= 1u << value;
        else if (large == LargeValue::refused)
            return false;
    }
    out = set;
    return true;
}

bool readScreenList(const std::string& text, std::vector<uint32_t>& out)
{
    std::vector<uint32_t> screens;
    for (const std::string& item : splitAt(text, ',')) {
        const std::size_t slash = item.find('/');
        uint32_t group = 0;
        uint32_t entry = 0;
        if (slash == std::string::npos || !readHex(item.substr(0, slash), group) ||
            !readHex(item.substr(slash + 1), entry) || group > 0xFFFF || entry > 0xFFFF)
            return false;
        screens.push_back(group * 65536 + entry);
    }
    out = std::move(screens);
    return true;
}

bool scanAll(const std::string& text, const char* format, int count, ...)
{
    va_list arguments;
    va_start(arguments, count);
    const int found = std::vsscanf(text.c_str(), format, arguments);
    va_end(arguments);
    return found == count;
}

bool readKeyWords(const std::vector<std::string>& words,
                  const std::function<bool(const std::string& key, const std::string& value)>& take)
{
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string key;
        std::string value;
        if (!splitKeyValue(words[i], key, value) || !take(key, value))
            return false;
    }
    return true;
}

bool readHexField(const std::string& key, const std::string& value, std::initializer_list<HexField> fields)
{
    for (const HexField& field : fields)
        if (key == field.key)
            return readHex(value, *field.field);
    return false;
}

double leadingDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

long leadingLong(const std::string& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace qv
