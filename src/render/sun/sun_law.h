#pragma once

// The sun law's primitives checked against the sun draws the game made this frame: which
// primitive pairs with which draw, how far apart they lie, and whether the game's GTE
// records hold the projection the law gives for each corner.

#include "render/sun/sun_law_match.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CaptureTransform;
struct CaptureVertex;
struct DrawCmd;
struct SunLawDraw;
struct SunPrim;

// The capture's records behind the game's sun draws: per draw the vertex record of each
// corner (-1 for none), and the chosen capture frame's vertex and transform records.
struct SunLawRecords {
    const std::vector<std::array<int32_t, 4>>& corners;
    const std::vector<CaptureVertex>& vertices;
    const std::vector<CaptureTransform>& transforms;
};

// Pairs each of the game's sun draws with the nearest unpaired law primitive of its
// texture, and each of the law's plain rectangles with the frame's draw at its place.
SunLawMatch checkSunLaw(const SunLawDraw& law, const std::vector<const DrawCmd*>& sunDraws,
                        const std::vector<DrawCmd>& frameDraws, const SunLawRecords* records);
std::string describeLawSprite(const SunPrim& prim);
// The law's grey: a plain rectangle, its corner in the first point and its size in the second.
bool isPlainRect(const SunPrim& prim);
// "law N sprites, game N: ..." without a line feed.
std::string describeSunLawMatch(const SunLawMatch& match);

} // namespace qv
