#include "core/hud_text.h"

#include <algorithm>

#include "core/hud_canvas.h"
#include "core/hud_state.h"

namespace qv {

namespace {

constexpr float textTolerancePixels = 0.2f;
constexpr uint32_t white = 0xFFFFFF;

HudBox moved(HudBox box, float x, float y)
{
    return {box.left + x, box.right + x, box.top + y, box.bottom + y};
}

HudBox unite(const HudBox& a, const HudBox& b)
{
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

} // namespace

HudBox drawText(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style, float x,
                float baseline, uint32_t colour, float brightness, bool outlined)
{
    outlineText(font, text, style, {x, baseline}, textTolerancePixels / canvas.pixelsPerGameUnit(), canvas, colour,
                brightness, outlined);
    return moved(measure(font, text, style), x, baseline);
}

HudBox drawTextAligned(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style,
                       float x, float baseline, uint32_t colour, float brightness, bool outlined, int alignment)
{
    const HudBox box = measure(font, text, style);
    float at = x - box.left;
    if (alignment > 0)
        at = x - box.right;
    else if (alignment == 0)
        at = x - (box.left + box.right) / 2.0f;
    return drawText(canvas, font, text, style, at, baseline, colour, brightness, outlined);
}

void drawLcd(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style, float right,
             float baseline, uint32_t lit, uint32_t unlit)
{
    const std::string eights(text.size(), '8');
    const float x = right - measure(font, eights, style).right;
    drawText(canvas, font, eights, style, x, baseline, unlit, 1.0f, false);
    drawText(canvas, font, text, style, x, baseline, lit, 1.0f, true);
}

HudBox drawTabular(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style,
                   float right, float gap, float baseline, uint32_t colour)
{
    const DigitCells cells = digitCells(font, text, style);
    float cellStart = right - cells.total - gap * float(text.size() > 0 ? text.size() - 1 : 0);
    HudBox whole;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string character(1, text[i]);
        const float cellWidth = cells.widths[i];
        HudTextStyle charStyle = style;
        HudBox box = measure(font, character, charStyle);
        if (text[i] == '-' && box.width() > 0.0f) {
            charStyle.stretch *= cellWidth / box.width();
            box = measure(font, character, charStyle);
        }
        float x = cellStart + (cellWidth - box.width()) / 2.0f - box.left;
        if (i + 1 == text.size() && text[i] != '-' && text[i] != '"' && text[i] != '\'' && text[i] != ':')
            x = cellStart + cellWidth - box.right;
        const HudBox drawn = drawText(canvas, font, character, charStyle, x, baseline, colour, 1.0f, true);
        whole = any ? unite(whole, drawn) : drawn;
        any = true;
        cellStart += cellWidth + gap;
    }
    return whole;
}

void drawTimeRow(HudCanvas& canvas, const HudFont& figures, const std::string& label, int32_t milliseconds,
                 float baseline, float left, float right, float gap)
{
    const HudBox labelBox = drawTextAligned(canvas, figures, label, hudTimeStyle, left, baseline, white, 1.0f, true,
                                            -1);
    drawTextAligned(canvas, figures, ":", hudTimeStyle, labelBox.right + 2.0f, baseline, white, 1.0f, true, -1);
    drawTabular(canvas, figures, formatLapTime(milliseconds), hudTimeStyle, right, gap, baseline, white);
}

} // namespace qv
