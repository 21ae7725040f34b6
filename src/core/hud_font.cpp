#include "core/hud_font.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/number_text.h"
#include "base/text_utils.h"
#include "core/hud_canvas.h"
#include "platform/file_read.h"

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
    // A font's outlines as text: every glyph of a large font stays far under this.
    constexpr plat::FileCap fontCap{"a HUD font", 16u << 20};
    std::string bytes;
    if (!plat::readWholeFile(filePath, fontCap, bytes, reason))
        return false;
    std::istringstream in(std::move(bytes));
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
            if (words.size() < 3 || !readWholeUint32(words[1], 10, codePoint) || !readWholeDouble(words[2], advance)) {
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

namespace qv {

namespace {

std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i++]);
        uint32_t value = lead;
        int following = 0;
        if (lead >= 240) {
            value = lead & 7;
            following = 3;
        } else if (lead >= 224) {
            value = lead & 15;
            following = 2;
        } else if (lead >= 192) {
            value = lead & 31;
            following = 1;
        } else if (lead >= 128) {
            value = lead & 63;
        }
        for (int n = 0; n < following && i < text.size(); ++n)
            value = value << 6 | (uint8_t(text[i++]) & 63);
        codePoints.push_back(value);
    }
    return codePoints;
}

const HudFont::Glyph* glyphOf(const HudFont& font, uint32_t codePoint)
{
    auto found = font.glyphs.find(codePoint);
    if (found == font.glyphs.end())
        found = font.glyphs.find('?');
    return found == font.glyphs.end() ? nullptr : &found->second;
}

float kerningOf(const HudFont& font, uint32_t first, uint32_t second)
{
    const auto found = font.kerning.find({first, second});
    return found == font.kerning.end() ? 0.0f : found->second;
}

bool measurable(const HudFont& font)
{
    return font.cap > 0.0f && !font.glyphs.empty();
}

// Walks the text's pen as measuring does, handing each glyph and its pen position over.
template <typename Visit>
float walkText(const HudFont& font, const std::string& text, const HudTextStyle& style, Visit visit)
{
    const float k = style.size / font.cap;
    float pen = 0.0f;
    uint32_t previous = 0;
    bool first = true;
    for (const uint32_t codePoint : decodeUtf8(text)) {
        if (!first)
            pen += kerningOf(font, previous, codePoint) * k * style.stretch + style.tracking * style.size;
        first = false;
        previous = codePoint;
        const HudFont::Glyph* glyph = glyphOf(font, codePoint);
        if (!glyph)
            continue;
        visit(*glyph, pen);
        pen += glyph->advance * k * style.stretch;
    }
    return pen;
}

// Contours of one text in canvas units, built op by op.
class ContourBuilder {
public:
    void close()
    {
        if (current.size() >= 3) {
            points.insert(points.end(), current.begin(), current.end());
            lengths.push_back(uint32_t(current.size()));
        }
        current.clear();
    }
    void add(HudPoint point) { current.push_back(point); }
    bool empty() const { return current.empty(); }

    std::vector<HudPoint> points;
    std::vector<uint32_t> lengths;

private:
    std::vector<HudPoint> current;
};

// A damaged font's curve can measure past any int (or be NaN): clamped before it is converted.
int curvePieces(double measure)
{
    if (!(measure > 1.0))
        return 1;
    return int(std::min(std::ceil(std::sqrt(measure)), 64.0));
}

} // namespace

HudBox measure(const HudFont& font, const std::string& text, const HudTextStyle& style)
{
    HudBox box;
    if (!measurable(font))
        return box;
    const float k = style.size / font.cap;
    bool any = false;
    walkText(font, text, style, [&](const HudFont::Glyph& glyph, float pen) {
        if (glyph.opCount == 0)
            return;
        const float slantLow = std::min(glyph.maxY * style.slant, glyph.minY * style.slant);
        const float slantHigh = std::max(glyph.maxY * style.slant, glyph.minY * style.slant);
        const HudBox glyphBox{(slantLow + glyph.minX) * k * style.stretch + pen,
                              (slantHigh + glyph.maxX) * k * style.stretch + pen, -glyph.maxY * k, -glyph.minY * k};
        if (!any) {
            box = glyphBox;
            any = true;
            return;
        }
        box.left = std::min(box.left, glyphBox.left);
        box.right = std::max(box.right, glyphBox.right);
        box.top = std::min(box.top, glyphBox.top);
        box.bottom = std::max(box.bottom, glyphBox.bottom);
    });
    return box;
}

float advanceOf(const HudFont& font, const std::string& text, const HudTextStyle& style)
{
    if (!measurable(font))
        return 0.0f;
    return walkText(font, text, style, [](const HudFont::Glyph&, float) {});
}

DigitCells digitCells(const HudFont& font, const std::string& text, const HudTextStyle& style)
{
    DigitCells cells;
    for (char digit = '0'; digit <= '9'; ++digit)
        cells.cell = std::max(cells.cell, advanceOf(font, std::string(1, digit), style));
    for (const char c : text) {
        const bool ownWidth = c == '"' || c == '\'' || c == ':';
        cells.widths.push_back(ownWidth ? advanceOf(font, std::string(1, c), style) : cells.cell);
        cells.total += cells.widths.back();
    }
    return cells;
}

HudTextStyle fitDigits(const HudFont& font, float size, float width, float pitch)
{
    HudTextStyle style{size, 0.0f, 0.0f, 1.0f};
    const float natural = measure(font, "8", style).width();
    if (natural > 0.0f)
        style.stretch = width / natural;
    if (pitch > 0.0f && size > 0.0f)
        style.tracking = (pitch - advanceOf(font, "8", style)) / size;
    return style;
}

void outlineText(const HudFont& font, const std::string& text, const HudTextStyle& style, HudPoint origin,
                 float tolerance, HudCanvas& canvas, uint32_t colour, float brightness, bool outlined)
{
    if (!measurable(font))
        return;
    const float k = style.size / font.cap;
    const double t = std::max(0.001, double(tolerance) / double(k));
    ContourBuilder contours;
    walkText(font, text, style, [&](const HudFont::Glyph& glyph, float pen) {
        const auto place = [&](double px, double py) {
            return HudPoint{float((px + py * style.slant) * k * style.stretch) + origin.x + pen,
                            origin.y - float(py * k)};
        };
        double currentX = 0.0;
        double currentY = 0.0;
        double startX = 0.0;
        double startY = 0.0;
        for (uint32_t op = glyph.firstOp; op < glyph.firstOp + glyph.opCount; ++op) {
            const float* n = font.numbers.data() + font.opStart[op];
            const bool nextCloses = op + 1 < glyph.firstOp + glyph.opCount && font.ops[op + 1] == 'Z';
            // The point ending a piece, left out when it repeats the start before a "Z".
            const auto addEnd = [&](double x, double y, bool last) {
                if (last && nextCloses && x == startX && y == startY)
                    return;
                contours.add(place(x, y));
            };
            switch (font.ops[op]) {
            case 'M':
                contours.close();
                currentX = startX = n[0];
                currentY = startY = n[1];
                contours.add(place(currentX, currentY));
                break;
            case 'L':
                addEnd(n[0], n[1], true);
                currentX = n[0];
                currentY = n[1];
                break;
            case 'Q': {
                const double ddx = currentX - 2.0 * n[0] + n[2];
                const double ddy = currentY - 2.0 * n[1] + n[3];
                const int pieces = curvePieces(std::hypot(ddx, ddy) / (8.0 * t));
                for (int i = 1; i <= pieces; ++i) {
                    const double u = double(i) / pieces;
                    const double a = (1 - u) * (1 - u);
                    const double b = 2 * u * (1 - u);
                    const double c = u * u;
                    addEnd(a * currentX + b * n[0] + c * n[2], a * currentY + b * n[1] + c * n[3], i == pieces);
                }
                currentX = n[2];
                currentY = n[3];
                break;
            }
            case 'C': {
                const double first = std::hypot(currentX - 2.0 * n[0] + n[2], currentY - 2.0 * n[1] + n[3]);
                const double second = std::hypot(n[0] - 2.0 * n[2] + n[4], n[1] - 2.0 * n[3] + n[5]);
                const int pieces = curvePieces(0.75 * std::max(first, second) / t);
                for (int i = 1; i <= pieces; ++i) {
                    const double u = double(i) / pieces;
                    const double a = (1 - u) * (1 - u) * (1 - u);
                    const double b = 3 * u * (1 - u) * (1 - u);
                    const double c = 3 * u * u * (1 - u);
                    const double d = u * u * u;
                    addEnd(a * currentX + b * n[0] + c * n[2] + d * n[4], a * currentY + b * n[1] + c * n[3] + d * n[5],
                           i == pieces);
                }
                currentX = n[4];
                currentY = n[5];
                break;
            }
            default: // 'Z'
                contours.close();
                currentX = startX;
                currentY = startY;
                break;
            }
        }
        contours.close();
    });
    canvas.fillOutlined(contours.points, contours.lengths, colour, brightness, outlined);
}

} // namespace qv
