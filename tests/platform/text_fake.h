#pragma once
#include "platform/text.h"
#include "platform/window.h"

namespace qv::plat {

// Text with fixed metrics for tests: every character (code point) is half the font's
// height wide (at least 1 pixel), and a line is the font's height tall. Drawing fills each
// line's extent with the colour, and every call is recorded.
class FakeTextDrawer : public TextDrawer {
public:
    struct Drawn {
        Rect box;
        std::string text;
        Font font;
        uint32_t colour = 0;
    };

    static int32_t lineWidth(const std::string& line, const Font& font);

    int32_t measure(const std::string& text, int32_t width, const Font& font) override;
    void draw(Surface& target, const Rect& box, const std::string& text, const Font& font, uint32_t colour) override;

    std::vector<Drawn> drawn;
};

} // namespace qv::plat
