#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::plat {

class Surface;
struct Rect;

// A font as the screens ask for it: character height in pixels and weight (400 normal,
// 600 semibold and up drawn bold).
struct Font {
    int32_t height = 0;
    int32_t weight = 400;
    bool operator==(const Font&) const = default;
};

// Draws UTF-8 text broken into lines at spaces, each line centred in its box.
class TextDrawer {
public:
    virtual ~TextDrawer() = default;
    // The height the text takes in a box of that width.
    virtual int32_t measure(const std::string& text, int32_t width, const Font& font) = 0;
    // Draws it from the box's top in that colour over what is there; the box's bottom
    // does not clip.
    virtual void draw(Surface& target, const Rect& box, const std::string& text, const Font& font, uint32_t colour) = 0;
};

// Breaks text into lines at spaces and at line ends so that each line is at most
// `width` wide as `lineWidth` tells; a word wider than that stands alone on its line.
// Empty text has no lines.
std::vector<std::string> breakLines(const std::string& text, int32_t width,
                                    const std::function<int32_t(const std::string&)>& lineWidth);

} // namespace qv::plat
