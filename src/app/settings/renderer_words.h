#pragma once

// The words the renderer's keys share: the tests of automatic, on, off, blend and planar
// words, colours as six hexadecimal digits, and the word tables of the picture's modes.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

// Empty or blank, or exactly "auto", "console" or "hardware" (case counts).
[[nodiscard]] bool isAuto(std::string_view text);
// These four compare in lower case.
[[nodiscard]] bool isOnWord(std::string_view text);
[[nodiscard]] bool isOffWord(std::string_view text);
[[nodiscard]] bool isBlendWord(std::string_view text);
[[nodiscard]] bool isPlanarWord(std::string_view text);
// "#RRGGBB" or "RRGGBB" in any case as 0xRRGGBB; -1 for anything else.
int32_t parseHexColour(std::string_view text);

struct WordCode {
    std::string_view word;
    int32_t code;
};

// Words and the codes they give; a word the table lacks gives `otherwise` and is not known.
struct WordTable {
    std::span<const WordCode> words;
    int32_t otherwise;
    bool lowerCased; // the text is lower-cased before it is compared
};

int32_t lookUpWord(const WordTable& table, std::string_view text, bool* known);

// The modes of the picture's parts; known, when given, tells whether the word was one of
// the table's.
uint8_t parseSunMode(std::string_view text, bool* known);
uint8_t parseSkyMode(std::string_view text, bool* known);
uint8_t parseTerrainMode(std::string_view text, bool* known);
uint8_t parseHudMode(std::string_view text, bool* known);
uint8_t parseObjectsMode(std::string_view text, bool* known);
uint8_t parseWaterMode(std::string_view text, bool* known);
// "advanced" or "modern" as true, empty or "console" as false.
bool parseWordLower(std::string_view text, bool* known);
// "exact", "altitude" or "always" as true, "held" as false; case counts.
bool parseSkyRefit(std::string_view text, bool* known);
// Exactly "off" 0, "plain" 1, "dlss" 2; false for any other text.
[[nodiscard]] bool parseUpscaler(std::string_view text, uint8_t& code);
// "recommended" 0, "dlss4" 1, "dlss4.5" 2, the presets "j" to "m" 3 to 6, in any case.
[[nodiscard]] bool parseDlssPreset(std::string_view text, uint8_t& code);

} // namespace qv
