#include "app/debug/debug_words.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

// The longest line appendLine keeps, without its line feed.
constexpr std::size_t lineLimit = 2047;

bool isSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// A minus sign the C library would wrap round into a large number is refused, and so are
// the blanks it would skip before the number.
bool plainUnsignedText(const std::string& word)
{
    return !word.empty() && word[0] != '-' && word[0] != '+' && word[0] != ' ' && word[0] != '\t';
}

} // namespace

std::vector<std::string> splitCommandWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isSeparator(line[at]))
            ++at;
        if (at >= line.size())
            return words;
        std::string word;
        while (at < line.size() && !isSeparator(line[at])) {
            if (line[at] != '"') {
                word += line[at++];
                continue;
            }
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string::npos) {
                word += line.substr(at + 1);
                words.push_back(std::move(word));
                return words;
            }
            word += line.substr(at + 1, close - at - 1);
            at = close + 1;
        }
        words.push_back(std::move(word));
    }
}

std::string joinWords(const std::vector<std::string>& words, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

namespace {

// The whole word as an unsigned number in the base, as the C library reads it. The C
// library stops at a NUL byte, which a word may hold: the number must end where the word
// does, so "80010000" followed by a NUL and "xyz" is no number.
bool readUnsigned(const std::string& word, int base, unsigned long long& read)
{
    if (!plainUnsignedText(word))
        return false;
    errno = 0;
    char* end = nullptr;
    read = std::strtoull(word.c_str(), &end, base);
    return end == word.c_str() + word.size() && errno != ERANGE;
}

} // namespace

bool parseHex(const std::string& word, uint32_t* value)
{
    unsigned long long read = 0;
    if (!readUnsigned(word, 16, read) || read > 0xFFFFFFFFull)
        return false;
    *value = uint32_t(read);
    return true;
}

bool parseNumber(const std::string& word, uint64_t* value)
{
    unsigned long long read = 0;
    if (!readUnsigned(word, 0, read))
        return false;
    *value = read;
    return true;
}

const char* registerName(int index)
{
    static const char* const names[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                          "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                          "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
    return names[index & 31];
}

int registerIndex(const std::string& word)
{
    const std::string name = !word.empty() && word[0] == '$' ? word.substr(1) : word;
    if (name == "s8")
        return 30;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'r') {
        int number = 0;
        bool digits = true;
        for (std::size_t i = 1; i < name.size(); ++i) {
            digits = digits && name[i] >= '0' && name[i] <= '9';
            number = number * 10 + (name[i] - '0');
        }
        if (digits)
            return number <= 31 ? number : -1;
    }
    for (int i = 0; i < 32; ++i)
        if (name == registerName(i))
            return i;
    return -1;
}

void appendLine(std::string& text, const char* format, ...)
{
    char line[lineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
    text += '\n';
}

} // namespace qv
