#include "app/settings/mode_words.h"

#include "base/ascii_case.h"
#include "base/text_utils.h"

namespace qv {

std::string normalizeModeWord(std::string_view text)
{
    std::string word = toLower(std::string(trimBlanks(text)));
    if (word == "classic")
        return "console";
    return word;
}

bool isFileWord(std::string_view word)
{
    if (word.empty() || word.size() > 32 || word == "raytracing" || word == "controls")
        return false;
    for (char c : word) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '-')
            return false;
    }
    return true;
}

std::string modeFilePath(const std::string& mainPath, std::string_view word)
{
    const size_t dot = mainPath.rfind('.');
    const size_t slash = mainPath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return mainPath + "." + std::string(word) + ".ini";
    return mainPath.substr(0, dot) + "." + std::string(word) + mainPath.substr(dot);
}

} // namespace qv
