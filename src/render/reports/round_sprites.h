#pragma once
// The lines of the sun's round sprites: one fitted or handed profile, the list of them, and
// where and how the sun stood on screen in the frame last built.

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

// The sun as the sun stage drew it in the frame last built.
struct SunOnScreen {
    bool onScreen = false;
    bool hasProjection = false;
    float x = 0, y = 0, canvasX = 0, canvasY = 0;
    float core = 0, corona = 0, box = 0;
    float colour[3] = {};
    float peak = 0;
    float power = 0;
    uint32_t primitives = 0;
    float direction[3] = {};
    float h = 0, offsetX = 0, offsetY = 0;
    float ghosts = 0;
    uint32_t ghostPrimitives = 0;
    float deposit = 0;
    const SpriteProfile* coreProfile = nullptr;
    float coreModulate = 0;
    const SpriteProfile* haloProfile = nullptr;
    float haloModulate = 0;

    // One line without its line feed.
    std::string describe() const;
};

} // namespace qv
