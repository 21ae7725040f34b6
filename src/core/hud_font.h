#pragma once
// A typeface of the recreated race HUD: glyph outlines read from a small text file, kept as
// runs in two shared flat lists (ops and their numbers) so that drawing allocates little.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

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

} // namespace qv
