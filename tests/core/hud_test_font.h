#pragma once

// A HUD font made for the tests: block glyphs of known boxes and advances, cap height 700
// and x-height 500, so that every measure the HUD takes can be worked out by hand.

#include <cstdio>
#include <string>

namespace qv::test {

inline std::string blockGlyph(int codePoint, int advance, int x0, int y0, int x1, int y1)
{
    char line[160];
    std::snprintf(line, sizeof line, "g %d %d M %d %d L %d %d L %d %d L %d %d Z\n", codePoint, advance, x0, y0, x1, y0,
                  x1, y1, x0, y1);
    return line;
}

inline std::string hudTestFont()
{
    std::string text = "# made by the tests\nfont upm=1000 cap=700 xh=500\n";
    // "0" is drawn with curves, "8" with a hole, "1" is narrow; the other digits are blocks.
    text += "g 48 500 M 50 350 Q 50 0 250 0 Q 450 0 450 350 Q 450 700 250 700 Q 50 700 50 350 Z\n";
    text += "g 49 300 M 100 0 L 200 0 L 200 700 L 100 700 Z\n";
    text += "g 56 500 M 50 0 L 450 0 L 450 700 L 50 700 Z M 150 100 L 150 300 L 350 300 L 350 100 Z\n";
    for (int digit = '2'; digit <= '9'; ++digit)
        if (digit != '8')
            text += blockGlyph(digit, 500, 50, 0, 450, 700);
    text += blockGlyph(':', 200, 70, 100, 130, 500);
    text += blockGlyph('\'', 150, 50, 500, 100, 700);
    text += blockGlyph('"', 250, 50, 500, 200, 700);
    text += blockGlyph('-', 400, 50, 300, 350, 400);
    text += blockGlyph('+', 500, 50, 150, 450, 550);
    text += blockGlyph('.', 200, 50, 0, 150, 100);
    text += blockGlyph('?', 500, 50, 0, 450, 700);
    text += "g 32 250\n";
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        text += blockGlyph(letter, 600, 50, 0, 550, 700);
    for (int letter = 'a'; letter <= 'z'; ++letter)
        text += blockGlyph(letter, 500, 50, 0, 450, 500);
    return text;
}

} // namespace qv::test
