#pragma once
// A typeface of the recreated race HUD: glyph outlines read from a small text file, kept as
// runs in two shared flat lists (ops and their numbers) so that drawing allocates little.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class HudCanvas;
struct HudPoint;

// How a text is set: size in canvas units (a glyph as tall as the font's cap height is size
// units tall), tracking added between glyphs in multiples of size, slant (x moved by slant
// times y) and stretch (horizontal scale).
struct HudTextStyle {
    float size = 0.0f;
    float tracking = 0.0f;
    float slant = 0.0f;
    float stretch = 1.0f;
};

// A text's box in canvas units, baseline at y 0 and y growing downward.
struct HudBox {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// Tabular figures: every byte of a text takes the cell width (the widest digit), except a
// double quote, an apostrophe or a colon, which keep their own.
struct DigitCells {
    float cell = 0.0f;
    std::vector<float> widths;
    float total = 0.0f;
};

class HudFont {
public:
    struct Glyph {
        float advance = 0.0f;
        uint32_t firstOp = 0;
        uint32_t opCount = 0;
        // All 0 for a glyph without points.
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };

    // Whether the file made a usable font (one with glyphs). A file that opens is read into
    // an emptied font whose header values stay until the file names them; a file that does
    // not open leaves the font as it was.
    [[nodiscard]] bool load(const std::string& filePath, std::string& reason);
    bool loaded() const { return !glyphs.empty(); }

    std::string path;
    float upm = 1000.0f;
    float asc = 800.0f;
    float desc = -200.0f;
    float cap = 700.0f;
    float xh = 500.0f;
    std::map<uint32_t, Glyph> glyphs;
    // One of "MLQCZ" per drawing operation, for all glyphs in file order.
    std::string ops;
    // The operations' coordinates, x before y.
    std::vector<float> numbers;
    // For each op the index of its first number, and the total at the end.
    std::vector<uint32_t> opStart;
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;
};

// The text is UTF-8; a character without a glyph takes the glyph of "?", and adds only its
// kerning and tracking when that too is missing.
HudBox measure(const HudFont& font, const std::string& text, const HudTextStyle& style);
float advanceOf(const HudFont& font, const std::string& text, const HudTextStyle& style);
DigitCells digitCells(const HudFont& font, const std::string& text, const HudTextStyle& style);
// A style of the size whose stretch makes "8" exactly width wide and, when pitch is above 0,
// whose tracking makes "8" advance exactly pitch.
HudTextStyle fitDigits(const HudFont& font, float size, float width, float pitch);
// The text's glyphs as closed contours, curves cut to the tolerance (canvas units), handed to
// the canvas's fillOutlined in one call.
void outlineText(const HudFont& font, const std::string& text, const HudTextStyle& style, HudPoint origin,
                 float tolerance, HudCanvas& canvas, uint32_t colour, float brightness, bool outlined);

} // namespace qv
