#pragma once
// Texts of the recreated race HUD on its canvas: placed and aligned texts, segment-style
// readouts and tabular times. Positions are in the game's screen units.

#include <cstdint>
#include <string>

#include "core/hud_font.h"

namespace qv {

class HudCanvas;

// Outlines the text with its origin at (x, baseline); returns its box moved there.
HudBox drawText(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style, float x,
                float baseline, uint32_t colour, float brightness, bool outlined);
// x is the box's left edge (alignment below 0), right edge (above 0) or middle (0).
HudBox drawTextAligned(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style,
                       float x, float baseline, uint32_t colour, float brightness, bool outlined, int alignment);
// A segment readout: unlit eights under the lit text, right-aligned by the eights' box.
void drawLcd(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style, float right,
             float baseline, uint32_t lit, uint32_t unlit);
// Tabular figures whose last cell ends at right, gap between cells; returns the whole's box.
HudBox drawTabular(HudCanvas& canvas, const HudFont& font, const std::string& text, const HudTextStyle& style,
                   float right, float gap, float baseline, uint32_t colour);
// A label, a colon and a lap time set against right, in the figures font at the time style.
void drawTimeRow(HudCanvas& canvas, const HudFont& figures, const std::string& label, int32_t milliseconds,
                 float baseline, float left, float right, float gap);

// The style of the HUD's times.
inline constexpr HudTextStyle hudTimeStyle{7.0f, 0.0f, 0.0f, 1.0f};

} // namespace qv
