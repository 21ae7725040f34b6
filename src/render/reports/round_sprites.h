#pragma once
// The lines of the sun's round sprites: one fitted or handed profile, and the list of them.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class SpriteShapes;
struct SpriteProfile;

// "page %u,%u clut %u,%u uv %u,%u %ux%u" of the profile's place.
std::string roundSpriteKeyText(const SpriteProfile& sprite);
// One line without its line feed: left to the console and why, or the fit's residual,
// levels and outlines.
std::string describeRoundSprite(const SpriteProfile& sprite);
// The prefix and the line of every sprite, the fitted ones first, each table in key order;
// empty when both are empty.
std::string describeRoundSprites(std::vector<const SpriteProfile*> fitted, std::vector<const SpriteProfile*> handed,
                                 const std::string& prefix);

// The sprite fits of the frame builder: a "    sprite: " line for every sprite it analysed,
// in key order; empty when it analysed none.
std::string spriteFitsReport(const SpriteShapes& shapes);

} // namespace qv
