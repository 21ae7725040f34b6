/* The font: 5 x 7 glyphs kept as bit rows, made into a 4-bit texture of 8 x 8 cells, 16 to a
   row, when the program starts, and text drawn from it as textured quads of any whole
   scale, one packet a line. */
#include "demo.h"

#define FONT_X 704
#define FONT_Y 0
#define CLUT_X 640
#define CLUT_Y 32
#define CELL 8
#define CELLS_PER_ROW 16
#define FONT_ROWS 3
#define GLYPH_WIDTH 6
#define GLYPH_HEIGHT 8
#define MAX_LINE 28

static const char glyphNames[] = " 0123456789:.>-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static const unsigned char glyphs[][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}, {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
};
#define GLYPH_COUNT (sizeof(glyphs) / sizeof(glyphs[0]))

/* The glyph's index, the blank for a character the font lacks. */
static unsigned int glyphOf(char c)
{
    unsigned int i;
    for (i = 0; i < GLYPH_COUNT; ++i)
        if (glyphNames[i] == c)
            return i;
    return 0;
}

/* Texel 1 where the glyph's bit is set: its column x (0 to 7) of cell row y. The glyph
   sits a row down in its cell, so that the cell's blank edges are what a quad's far edges
   sample. */
static unsigned int texel(unsigned int glyph, unsigned int x, unsigned int y)
{
    if (glyph >= GLYPH_COUNT || x >= 5 || y < 1 || y >= 8)
        return 0;
    return glyphs[glyph][y - 1] >> (4 - x) & 1;
}

/* Written word by word through GP0: the palette (0 clear, 1 white), then the cells, eight
   4-bit texels a word, the leftmost in the lowest bits. */
void fontUpload(void)
{
    unsigned int row, word, i;
    GP0 = 0xA0000000;
    GP0 = CLUT_Y << 16 | CLUT_X;
    GP0 = 1 << 16 | 16;
    GP0 = 0x7FFF0000;
    for (i = 1; i < 8; ++i)
        GP0 = 0;
    GP0 = 0xA0000000;
    GP0 = FONT_Y << 16 | FONT_X;
    GP0 = (FONT_ROWS * CELL) << 16 | CELLS_PER_ROW * CELL / 4;
    for (row = 0; row < FONT_ROWS * CELL; ++row) {
        for (word = 0; word < CELLS_PER_ROW * CELL / 8; ++word) {
            const unsigned int glyph = (row / CELL) * CELLS_PER_ROW + word;
            unsigned int bits = 0;
            for (i = 0; i < 8; ++i)
                bits |= texel(glyph, i, row % CELL) << (4 * i);
            GP0 = bits;
        }
    }
}

static unsigned int pair(int x, int y)
{
    return (unsigned int)(x & 0xFFFF) | (unsigned int)y << 16;
}

void textDraw(unsigned int* ordering, int x, int y, int scale, unsigned int colour, const char* text)
{
    const unsigned int clut = CLUT_Y << 6 | CLUT_X / 16;
    const unsigned int page = FONT_X / 64; /* 4-bit texels */
    const int w = GLYPH_WIDTH * scale, h = GLYPH_HEIGHT * scale;
    unsigned int length = 0, i;
    unsigned int* p;
    while (text[length] && length < MAX_LINE)
        ++length;
    if (length == 0)
        return;
    p = gpuPacket(9 * length);
    for (i = 0; i < length; ++i, x += w) {
        const unsigned int glyph = glyphOf(text[i]);
        const unsigned int u = (glyph % CELLS_PER_ROW) * CELL, v = (glyph / CELLS_PER_ROW) * CELL;
        unsigned int* q = p + 1 + 9 * i;
        q[0] = 0x2C000000 | colour;
        q[1] = pair(x, y);
        q[2] = clut << 16 | v << 8 | u;
        q[3] = pair(x + w, y);
        q[4] = page << 16 | v << 8 | (u + GLYPH_WIDTH);
        q[5] = pair(x, y + h);
        q[6] = (v + GLYPH_HEIGHT) << 8 | u;
        q[7] = pair(x + w, y + h);
        q[8] = (v + GLYPH_HEIGHT) << 8 | (u + GLYPH_WIDTH);
    }
    gpuInsert(ordering, 0, p, 9 * length);
}

char* putNumber(char* at, unsigned int value, int digits)
{
    static const unsigned int powers[] = {1, 10, 100, 1000, 10000};
    int d;
    for (d = digits - 1; d >= 0; --d) {
        char digit = '0';
        while (value >= powers[d]) {
            value -= powers[d];
            ++digit;
        }
        *at++ = digit > '9' ? '9' : digit;
    }
    return at;
}

char* putTime(char* at, unsigned int frames)
{
    unsigned int minutes = 0, seconds = 0;
    while (frames >= 3600) {
        frames -= 3600;
        ++minutes;
    }
    while (frames >= 60) {
        frames -= 60;
        ++seconds;
    }
    at = putNumber(at, minutes, 1);
    *at++ = ':';
    at = putNumber(at, seconds, 2);
    *at++ = '.';
    return putNumber(at, frames * 1707 >> 10, 2);
}
