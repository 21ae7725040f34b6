#pragma once

// The frame builder's record of the wide view: whether the host asks for a picture wider
// than the console's 4:3, whether the last frame was drawn so and why not, how the game's 2D
// draws were placed across the widened picture, and the latest large 2D draws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct DisplayMap;

struct WideView {
    enum class Placement : uint8_t { centre, left, right, stretched, repeated };

    // A large 2D draw of a wide frame: its x extent and where it was placed.
    struct LargeDraw {
        uint64_t frame = 0;
        float left = 0.0f;
        float right = 0.0f;
        Placement placed = Placement::centre;
    };
    static constexpr size_t kLargeDraws = 24;

    // How a rule sets a draw's rows: as the game drew them, its top on the region's top
    // row, its bottom on the region's bottom row, or stretched over the region's rows.
    enum class Rows : uint8_t { asDrawn, top, bottom, stretch };

    // One of the title's rules for its 2D draws on a widened picture: the texture it names
    // by its texels' key, the name texture dumps give it (0 any), its size (negative: any), the box its centre lies in
    // (x0 negative: anywhere, relative to the display's corner), the rating it gives (4: repeated across the picture)
    // and how it sets the draw's rows.
    struct Rule {
        uint64_t texture = 0;
        int32_t width = -1, height = -1;
        int32_t x0 = -1, x1 = 0, y0 = 0, y1 = 0;
        uint8_t rating = 0;
        Rows rows = Rows::asDrawn;
    };

    // The rows a matched rule asks for, in console lines: the draw's own and the region's.
    struct RowPlacement {
        Rows rows = Rows::asDrawn;
        float top = 0.0f, bottom = 0.0f;
        float toTop = 0.0f, toBottom = 0.0f;
    };
    // A repeated draw is drawn at most this many times across the picture.
    static constexpr size_t kMostCopies = 64;

    // How a batch's horizontal extent (left..right, top..bottom in console pixels) relates to
    // the display map's shown columns: 0 drawn as the console drew it, 1 carried to the
    // picture's left edge, 2 to its right edge, 3 stretched across the picture, 4 (only by a
    // rule) repeated across it. The range the rating applies to comes back in
    // outLeft..outRight (the batch's own extent for 4), and the rows the matched rule asks
    // for in `placedRows`. Counts the ratings and keeps the large draws of the frame `frame`.
    int classify(bool hasExtent, float left, float right, float top, float bottom, uint64_t texture,
                 const DisplayMap& map, bool fillLike, bool notInOwnTarget, bool readsPicture, float& outLeft,
                 float& outRight);
    // The maps a batch of the rating is drawn through: the map itself for 0; for 1 and 2 the
    // map moved so the range's left or right column lands on the picture's edge; for 3 the
    // range stretched over the columns the map covers; for 4 the map moved by whole widths
    // of the range, one copy a width from the picture's left edge to its right, leaving out
    // copies that would lie wholly inside the shown columns (the game's own stays first).
    // Each piece then takes the rows asked for.
    static std::vector<DisplayMap> pieces(int rating, float left, float right, const DisplayMap& map,
                                          const RowPlacement& rows);
    static std::vector<DisplayMap> pieces(int rating, float left, float right, const DisplayMap& map);

    // Keeps the draw in the ring of the latest 24.
    void noteLargeDraw(const LargeDraw& draw);
    // "    large 2D lately (wide frame: x extent, placed):" and the latest draws, oldest
    // first, with a line feed; empty when none was noted.
    std::string largeTwoDReport() const;

    bool hostAsks = false;
    bool lastWide = false;
    std::string narrowReason; // why the last frame stayed 4:3
    float factor = 1.0f;
    uint64_t wideFrames = 0;
    uint64_t askedNarrow = 0; // frames asked for and drawn 4:3
    uint64_t centre = 0;
    uint64_t left = 0;
    uint64_t right = 0;
    uint64_t stretched = 0;
    uint64_t repeated = 0;
    uint64_t pastEdge = 0;  // copies past an edge
    uint64_t anchored = 0;  // placed by the title's anchor rules
    uint64_t sideBars = 0;  // side bars carried to their edge
    uint64_t edgeTiles = 0; // tiles of a full-buffer layer stretched at their edge
    uint64_t ranPast = 0;   // draws that reached both edges but ran past one
    uint64_t shakenOff = 0; // full-buffer layers shaken off the edges
    size_t anchorRules = 0; // the title's anchor rules
    uint64_t nearExact = 0; // draws within a few pixels of the shown columns, stretched as they lie
    uint64_t layers = 0;    // full-height layers stretched across the picture
    std::vector<Rule> rules;
    RowPlacement placedRows; // the rows the last classified batch's rule asks for
    uint64_t frame = 0;      // the frame the large draws are noted under
    std::array<LargeDraw, kLargeDraws> largeDraws{};
    uint64_t largeDrawCount = 0; // ever noted; draw k lies in slot k mod 24
};

} // namespace qv
