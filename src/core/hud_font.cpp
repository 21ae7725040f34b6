#include "core/hud_font.h"

#include <algorithm>
#include <fstream>

#include "base/number_text.h"
#include "base/text_utils.h"

namespace qv {

namespace {

// The count of numbers an op takes (two a point), or -1 for a word that is no op.
int numbersOfOp(const std::string& word)
{
    if (word == "M" || word == "L")
        return 2;
    if (word == "Q")
        return 4;
    if (word == "C")
        return 6;
    if (word == "Z")
        return 0;
    return -1;
}

void readHeader(const std::vector<std::string>& words, HudFont& font)
{
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = words[i].substr(0, equals);
        double value = 0.0;
        if (!readWholeDouble(std::string_view(words[i]).substr(equals + 1), value))
            continue;
        if (key == "upm")
            font.upm = float(value);
        else if (key == "asc")
            font.asc = float(value);
        else if (key == "desc")
            font.desc = float(value);
        else if (key == "cap")
            font.cap = float(value);
        else if (key == "xh")
            font.xh = float(value);
    }
}

void readKerning(const std::vector<std::string>& words, HudFont& font)
{
    uint32_t first = 0;
    uint32_t second = 0;
    double kern = 0.0;
    if (words.size() < 4 || !readWholeUint32(words[1], 10, first) || !readWholeUint32(words[2], 10, second) ||
        !readWholeDouble(words[3], kern))
        return;
    font.kerning[{first, second}] = float(kern);
}

} // namespace

bool HudFont::load(const std::string& filePath, std::string& reason)
{
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        reason = "cannot read " + filePath;
        return false;
    }
    path = filePath;
    glyphs.clear();
    ops.clear();
    numbers.clear();
    opStart.clear();
    kerning.clear();
    const auto where = [&](uint32_t lineNumber) { return filePath + ":" + std::to_string(lineNumber); };

    std::string line;
    uint32_t lineNumber = 0;
    bool failed = false;
    while (!failed && std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> words = splitWords(line.c_str());
        if (words.empty())
            continue;
        if (words[0] == "font") {
            readHeader(words, *this);
        } else if (words[0] == "k") {
            readKerning(words, *this);
        } else if (words[0] == "g") {
            uint32_t codePoint = 0;
            double advance = 0.0;
            if (words.size() < 3 || !readWholeUint32(words[1], 10, codePoint) ||
                !readWholeDouble(words[2], advance)) {
                reason = where(lineNumber) + ": bad glyph";
                failed = true;
                break;
            }
            Glyph glyph;
            glyph.advance = float(advance);
            glyph.firstOp = uint32_t(ops.size());
            bool anyPoint = false;
            std::size_t at = 3;
            while (at < words.size()) {
                const std::string& op = words[at++];
                const int count = numbersOfOp(op);
                if (count < 0) {
                    reason = where(lineNumber) + ": bad op " + op;
                    failed = true;
                    break;
                }
                opStart.push_back(uint32_t(numbers.size()));
                ops.push_back(op[0]);
                for (int n = 0; n < count; n += 2) {
                    double x = 0.0;
                    double y = 0.0;
                    if (at + 1 >= words.size() || !readWholeDouble(words[at], x) ||
                        !readWholeDouble(words[at + 1], y)) {
                        reason = where(lineNumber) + ": short " + op;
                        failed = true;
                        break;
                    }
                    at += 2;
                    numbers.push_back(float(x));
                    numbers.push_back(float(y));
                    if (!anyPoint) {
                        glyph.minX = glyph.maxX = float(x);
                        glyph.minY = glyph.maxY = float(y);
                        anyPoint = true;
                    }
                    glyph.minX = std::min(glyph.minX, float(x));
                    glyph.maxX = std::max(glyph.maxX, float(x));
                    glyph.minY = std::min(glyph.minY, float(y));
                    glyph.maxY = std::max(glyph.maxY, float(y));
                }
                if (failed)
                    break;
            }
            if (failed)
                break;
            glyph.opCount = uint32_t(ops.size()) - glyph.firstOp;
            glyphs[codePoint] = glyph;
        }
    }
    if (failed) {
        // A font that failed keeps no glyphs.
        glyphs.clear();
        ops.clear();
        numbers.clear();
        opStart.clear();
        return false;
    }
    opStart.push_back(uint32_t(numbers.size()));
    if (glyphs.empty()) {
        reason = filePath + ": no glyphs";
        return false;
    }
    return true;
}

} // namespace qv
