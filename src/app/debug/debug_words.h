#pragma once

// The text helpers every debug command shares: a line cut into words, words joined back,
// hexadecimal and C-notation numbers, register names, and one report line appended.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Blanks and tabs separate words; a double quote keeps what follows up to the next one,
// blanks included, and both quotes are dropped ("a\"b c\"d" is the one word "ab cd"). A
// quote with no partner takes the rest of the line.
std::vector<std::string> splitCommandWords(const std::string& line);
// The words from index from on, joined by single blanks; empty past the end.
std::string joinWords(const std::vector<std::string>& words, std::size_t from);
// The whole word as an unsigned hexadecimal number (an optional 0x taken); false for an
// empty word or one with anything left over.
[[nodiscard]] bool parseHex(const std::string& word, uint32_t* value);
// The whole word as an unsigned 64-bit number in C notation (decimal, 0x hexadecimal, a
// leading 0 octal).
[[nodiscard]] bool parseNumber(const std::string& word, uint64_t* value);
// The general register a word names ("$" optional; r0..r31, s8, or the conventional
// names, so "ra" is 31); -1 for anything else. Case matters.
int registerIndex(const std::string& word);
// The conventional name of general register index (0..31).
const char* registerName(int index);
// Formats printf-style, appends at most 2047 characters of the result, then a line feed.
[[gnu::format(printf, 2, 3)]] void appendLine(std::string& text, const char* format, ...);

} // namespace qv
