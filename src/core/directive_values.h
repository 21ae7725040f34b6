#pragma once
// The value forms of the title module's profile lines: hexadecimal addresses and offsets,
// lists of them, sets of small numbers and lists of the game's screens.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv {

// The console's 2 MiB of RAM as the game addresses it.
constexpr bool inRam(uint32_t address)
{
    return address >= 0x80000000u && address <= 0x801FFFFFu;
}

// A KEY=VALUE word split at its first "="; false for a word without one.
[[nodiscard]] bool splitKeyValue(const std::string& word, std::string& key, std::string& value);
// A whole hexadecimal number (a leading 0x allowed) within 32 bits.
[[nodiscard]] bool readHex(const std::string& text, uint32_t& out);
// Comma-separated hexadecimal items, at least one, none empty.
[[nodiscard]] bool readHexList(const std::string& text, std::vector<uint32_t>& out);
// A hexadecimal list of exactly count items.
[[nodiscard]] bool readHexItems(const std::string& text, std::size_t count, uint32_t* out);
// What a set of small numbers does with a value of 32 or more.
enum class LargeValue { leftOut, refused };
// A hexadecimal list whose values below 32 become bits of the set.
[[nodiscard]] bool readSmallSet(const std::string& text, uint32_t& out, LargeValue large = LargeValue::leftOut);
// Comma-separated items G/E (hexadecimal, each at most 0xFFFF), each G * 65536 + E.
[[nodiscard]] bool readScreenList(const std::string& text, std::vector<uint32_t>& out);
// The text read as a formatted scan with the format reads it, every value found.
[[nodiscard]] bool scanAll(const std::string& text, const char* format, int count, ...);

// A hexadecimal key of a line and the field it fills.
struct HexField {
    const char* key;
    uint32_t* field;
};

// Takes each KEY=VALUE word after the keyword in turn; false at the first word without "="
// or that take refuses, leaving the words after it unread.
[[nodiscard]] bool readKeyWords(const std::vector<std::string>& words,
                                const std::function<bool(const std::string& key, const std::string& value)>& take);
// Reads the value into the field named key; false for a key not among the fields or a bad value.
[[nodiscard]] bool readHexField(const std::string& key, const std::string& value,
                                std::initializer_list<HexField> fields);
// The number the text begins with, as far as it forms one; 0 when it begins with none.
double leadingDouble(const std::string& text);
long leadingLong(const std::string& text);

} // namespace qv
