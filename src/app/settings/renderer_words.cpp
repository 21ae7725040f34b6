#include "app/settings/renderer_words.h"

#include "base/ascii_case.h"
#include "base/yes_no_word.h"

#include <array>
#include <string>

namespace qv {

namespace {

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (std::string_view word : words)
        if (text == word)
            return true;
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr std::array sunWords{
    WordCode{"off", 1},   WordCode{"none", 1}, WordCode{"false", 1},   WordCode{"0", 1},        WordCode{"modern", 2},
    WordCode{"on", 2},    WordCode{"true", 2}, WordCode{"engine", 2},  WordCode{"advanced", 3}, WordCode{"light", 3},
    WordCode{"bloom", 3}, WordCode{"", 0},     WordCode{"console", 0}, WordCode{"game", 0},
};
constexpr std::array skyWords{
    WordCode{"off", 1},      WordCode{"none", 1},   WordCode{"false", 1},    WordCode{"0", 1},
    WordCode{"modern", 2},   WordCode{"engine", 2}, WordCode{"advanced", 3}, WordCode{"atmosphere", 3},
    WordCode{"physical", 3}, WordCode{"", 0},       WordCode{"console", 0},  WordCode{"game", 0},
    WordCode{"on", 0},       WordCode{"true", 0},
};
constexpr std::array terrainWords{
    WordCode{"off", 1},      WordCode{"none", 1},    WordCode{"false", 1}, WordCode{"0", 1},
    WordCode{"advanced", 2}, WordCode{"on", 2},      WordCode{"true", 2},  WordCode{"modern", 3},
    WordCode{"", 0},         WordCode{"console", 0}, WordCode{"game", 0},
};
constexpr std::array hudWords{
    WordCode{"modern", 1},  WordCode{"advanced", 2}, WordCode{"", 0},
    WordCode{"console", 0}, WordCode{"game", 0},     WordCode{"legacy", 0},
};
constexpr std::array objectsWords{
    WordCode{"modern", 1},  WordCode{"advanced", 2}, WordCode{"", 0},
    WordCode{"console", 0}, WordCode{"game", 0},     WordCode{"original", 0},
};
constexpr std::array waterWords{
    WordCode{"console", 0}, WordCode{"game", 0}, WordCode{"flat", 0}, WordCode{"off", 0},      WordCode{"", 1},
    WordCode{"modern", 1},  WordCode{"on", 1},   WordCode{"true", 1}, WordCode{"advanced", 2}, WordCode{"physical", 2},
};
constexpr std::array modernWords{
    WordCode{"advanced", 1},
    WordCode{"modern", 1},
    WordCode{"", 0},
    WordCode{"console", 0},
};
constexpr std::array refitWords{
    WordCode{"exact", 1},
    WordCode{"altitude", 1},
    WordCode{"always", 1},
    WordCode{"held", 0},
};
constexpr std::array dlssPresetWords{
    WordCode{"recommended", 0}, WordCode{"dlss4", 1}, WordCode{"dlss4.5", 2}, WordCode{"j", 3},
    WordCode{"k", 4},           WordCode{"l", 5},     WordCode{"m", 6},
};

uint8_t lookUpMode(std::span<const WordCode> words, int32_t otherwise, std::string_view text, bool* known)
{
    return uint8_t(lookUpWord(WordTable{words, otherwise, true}, text, known));
}

} // namespace

bool isAuto(std::string_view text)
{
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return true;
    return isOneOf(text, {"auto", "console", "hardware"});
}

bool isOnWord(std::string_view text)
{
    return readYesNoWord(text) == true;
}

bool isOffWord(std::string_view text)
{
    return readYesNoWord(text) == false || equalsIgnoringCase(text, "none");
}

bool isBlendWord(std::string_view text)
{
    return isOneOf(toLower(text), {"blend", "background", "composite"});
}

bool isPlanarWord(std::string_view text)
{
    return isOneOf(toLower(text), {"planar", "z", "depth", "flat"});
}

int32_t parseHexColour(std::string_view text)
{
    std::string lowered = toLower(text);
    std::string_view digits = lowered;
    if (digits.starts_with('#'))
        digits.remove_prefix(1);
    if (digits.size() != 6)
        return -1;
    int32_t colour = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return -1;
        colour = colour * 16 + digit;
    }
    return colour;
}

int32_t lookUpWord(const WordTable& table, std::string_view text, bool* known)
{
    const std::string lowered = table.lowerCased ? toLower(text) : std::string(text);
    for (const WordCode& row : table.words)
        if (row.word == lowered) {
            if (known)
                *known = true;
            return row.code;
        }
    if (known)
        *known = false;
    return table.otherwise;
}

uint8_t parseSunMode(std::string_view text, bool* known)
{
    return lookUpMode(sunWords, 0, text, known);
}

uint8_t parseSkyMode(std::string_view text, bool* known)
{
    return lookUpMode(skyWords, 0, text, known);
}

uint8_t parseTerrainMode(std::string_view text, bool* known)
{
    return lookUpMode(terrainWords, 0, text, known);
}

uint8_t parseHudMode(std::string_view text, bool* known)
{
    return lookUpMode(hudWords, 0, text, known);
}

uint8_t parseObjectsMode(std::string_view text, bool* known)
{
    return lookUpMode(objectsWords, 0, text, known);
}

uint8_t parseWaterMode(std::string_view text, bool* known)
{
    return lookUpMode(waterWords, 1, text, known);
}

bool parseWordLower(std::string_view text, bool* known)
{
    return lookUpMode(modernWords, 0, text, known) != 0;
}

bool parseSkyRefit(std::string_view text, bool* known)
{
    return lookUpWord(WordTable{refitWords, 0, false}, text, known) != 0;
}

bool parseUpscaler(std::string_view text, uint8_t& code)
{
    constexpr std::array words{WordCode{"off", 0}, WordCode{"plain", 1}, WordCode{"dlss", 2}};
    bool known = false;
    const int32_t found = lookUpWord(WordTable{words, 0, false}, text, &known);
    if (known)
        code = uint8_t(found);
    return known;
}

bool parseDlssPreset(std::string_view text, uint8_t& code)
{
    bool known = false;
    const uint8_t found = lookUpMode(dlssPresetWords, 0, text, &known);
    if (known)
        code = found;
    return known;
}

} // namespace qv
