#pragma once
// The nine points a sprite's glow may radiate from, in the order the sprite fit tries them,
// each with its name and its place across and down the sprite.

#include <string_view>

namespace qv {

struct SpriteCentre {
    const char* name;
    float at[2];
};

inline constexpr SpriteCentre kSpriteCentres[] = {
    {"middle", {0.5f, 0.5f}},
    {"top-left corner", {0.0f, 0.0f}},
    {"top-right corner", {1.0f, 0.0f}},
    {"bottom-left corner", {0.0f, 1.0f}},
    {"bottom-right corner", {1.0f, 1.0f}},
    {"top edge", {0.5f, 0.0f}},
    {"bottom edge", {0.5f, 1.0f}},
    {"left edge", {0.0f, 0.5f}},
    {"right edge", {1.0f, 0.5f}},
};

// The centre of that name, or null when none is.
inline const SpriteCentre* spriteCentreNamed(std::string_view name)
{
    for (const SpriteCentre& centre : kSpriteCentres)
        if (name == centre.name)
            return &centre;
    return nullptr;
}

} // namespace qv
