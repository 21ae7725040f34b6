#include "platform/text_fake.h"

#include "platform/surface.h"

#include <algorithm>

namespace qv::plat {

int32_t FakeTextDrawer::lineWidth(const std::string& line, const Font& font)
{
    int32_t characters = 0;
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return characters * std::max(1, font.height / 2);
}

int32_t FakeTextDrawer::measure(const std::string& text, int32_t width, const Font& font)
{
    const auto lines = breakLines(text, width, [&](const std::string& l) { return lineWidth(l, font); });
    return int32_t(lines.size()) * font.height;
}

void FakeTextDrawer::draw(Surface& target, const Rect& box, const std::string& text, const Font& font, uint32_t colour)
{
    drawn.push_back({box, text, font, colour});
    const auto lines = breakLines(text, box.width(), [&](const std::string& l) { return lineWidth(l, font); });
    int32_t top = box.top;
    for (const std::string& line : lines) {
        const int32_t w = lineWidth(line, font);
        const int32_t left = box.left + (box.width() - w) / 2;
        target.fillRect({left, top, left + w, top + font.height}, colour | 0xFF000000u);
        top += font.height;
    }
}

} // namespace qv::plat
