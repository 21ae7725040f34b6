#pragma once

// The title module's law of how the game draws its sun, checked against the sun draws the
// game made this frame: which sprites pair with which draws, how far apart they lie, and
// whether the game's GTE records hold the projection the law gives for each corner.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CaptureTransform;
struct CaptureVertex;
struct DrawCmd;

// One sprite of the law: a textured quad, a shaded quad or a flat rectangle.
struct SunLawSprite {
    // The exact projection the game used for a corner.
    struct CornerProjection {
        bool linked = false;
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;
        uint16_t sz = 0;
        int16_t rotation[9] = {};
        int32_t translation[3] = {};
        int32_t ofx = 0;
        int32_t ofy = 0;
        uint16_t h = 0;
    };

    // The page's semi-transparency mode plus 1 (1 to 4).
    uint8_t blend() const { return uint8_t((page >> 5 & 3) + 1); }

    uint8_t part = 0;
    bool rect = false;
    int16_t cornerX[4] = {}; // relative to the drawing offset; a rect's x and width
    int16_t cornerY[4] = {}; // a rect's y and height
    uint8_t u[4] = {};
    uint8_t v[4] = {};
    uint16_t palette = 0; // x / 16 in bits 0-5, y in bits 6-14
    uint16_t page = 0;    // x / 64 in bits 0-3, y / 256 in bit 4, semi-transparency in bits 5-6
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool shaded = false;
    uint8_t cornerColours[4][3] = {};
    CornerProjection projections[4];
};

struct SunLawCheck {
    static constexpr size_t noteLimit = 16;

    uint32_t lawSprites = 0;
    uint32_t gameDraws = 0;
    uint32_t paired = 0;
    uint32_t identical = 0;
    uint32_t lawAlone = 0;
    uint32_t gameAlone = 0;
    int32_t worstCorner = 0;
    int32_t worstColour = 0;
    uint32_t cornersTested = 0;
    uint32_t cornersMatching = 0;
    std::string firstNote;
    std::vector<std::string> notes;
    std::vector<int32_t> lawOfDraw;    // per game draw, the paired sprite or -1
    std::vector<int32_t> drawOfSprite; // per law sprite, the frame draw found for a rect or -1
};

struct SunLawNotes {
    // The first note becomes the first note too; the list keeps the first sixteen.
    static void add(SunLawCheck& check, const std::string& text);
};

// The capture's records behind the sun draws: per draw the vertex record of each corner
// (-1 for none), and the chosen capture frame's vertex and transform records.
struct SunLawRecords {
    const std::vector<std::array<int32_t, 4>>& corners;
    const std::vector<CaptureVertex>& vertices;
    const std::vector<CaptureTransform>& transforms;
};

SunLawCheck checkSunLaw(const std::vector<SunLawSprite>& law, const std::vector<const DrawCmd*>& sunDraws,
                        const DrawCmd* frameDraws, size_t frameDrawCount, const SunLawRecords* records);
std::string describeLawSprite(const SunLawSprite& sprite);

} // namespace qv
