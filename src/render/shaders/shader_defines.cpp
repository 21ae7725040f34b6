#include "render/shaders/shader_defines.h"

#include <cstdio>

namespace qv {

void appendDefines(std::string& text, const std::string& name, uint32_t value)
{
    text += "#define " + name + " " + std::to_string(value) + "\n";
}

void appendDefines(std::string& text, const char* name, uint32_t value)
{
    appendDefines(text, std::string(name), value);
}

void appendFloatDefine(std::string& text, const std::string& name, float value)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
    text += "#define " + name + " " + buffer + "\n";
}

std::string commonDefines(const std::string& list)
{
    std::string lines;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string piece = list.substr(start, end - start);
        const size_t first = piece.find_first_not_of(' ');
        if (first != std::string::npos) {
            piece = piece.substr(first, piece.find_last_not_of(' ') - first + 1);
            const size_t equals = piece.find('=');
            if (equals == std::string::npos)
                lines += "#define " + piece + " 1\n";
            else
                lines += "#define " + piece.substr(0, equals) + " " + piece.substr(equals + 1) + "\n";
        }
        start = end + 1;
    }
    return lines;
}

} // namespace qv
