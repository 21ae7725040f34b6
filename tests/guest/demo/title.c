/* The title screen: the game's name drawn large from the font over a shaded ground, and a
   menu of two lines moved with up and down and chosen with Start or cross, and the best lap
   from the memory card, while the title tune goes on from the CD audio track. The screen fades in over its first frames
   and takes no buttons meanwhile, so the Start that skipped the intro chooses nothing unseen; a Start still held once
   it has faded in chooses the race. */
#include "demo.h"

#define FADE_FRAMES 32

enum { itemRace, itemMusic, itemCount };

static unsigned int grey(unsigned int level)
{
    return level | level << 8 | level << 16;
}

static void drawGround(unsigned int* ordering)
{
    unsigned int* p = gpuPacket(8);
    p[1] = 0x38000000 | 0x103810;
    p[2] = 100 << 16 | 0;
    p[3] = 0x103810;
    p[4] = 100 << 16 | 320;
    p[5] = 0x002000;
    p[6] = 240 << 16 | 0;
    p[7] = 0x002000;
    p[8] = 240 << 16 | 320;
    gpuInsert(ordering, ORDERING_LENGTH - 2, p, 8);
}

static void drawTitle(unsigned int* ordering, unsigned int frame, int item)
{
    const unsigned int level = (frame < FADE_FRAMES ? frame : FADE_FRAMES) * 0x80 / FADE_FRAMES;
    const unsigned int chosen = level | level << 8 | (level / 4) << 16;
    drawGround(ordering);
    textDraw(ordering, 88, 40, 3, grey(level), "QUILLORE");
    textDraw(ordering, 100, 120, 2, item == itemRace ? chosen : grey(level), "RACE");
    textDraw(ordering, 100, 150, 2, item == itemMusic ? chosen : grey(level),
             STATE->musicOn ? "MUSIC ON" : "MUSIC OFF");
    textDraw(ordering, 76, 120 + 30 * item, 2, chosen, ">");
    if (STATE->bestLap) {
        char line[12];
        *putTime(line, STATE->bestLap) = 0;
        textDraw(ordering, 112, 180, 1, grey(level), "BEST");
        textDraw(ordering, 142, 180, 1, grey(level), line);
    }
    if (frame >= FADE_FRAMES && (frame & 32) == 0)
        textDraw(ordering, 127, 200, 1, grey(level), "PRESS START");
}

OVERLAY_ENTRY void titleRun(unsigned int buttons)
{
    unsigned int frame, previous = 0, pressed;
    int item = itemRace, answered;
    for (frame = 0;; ++frame) {
        unsigned int* ordering = gpuNextFrame();
        buttons = padRead(&answered);
        pressed = frame < FADE_FRAMES ? 0 : buttons & ~previous;
        if (frame >= FADE_FRAMES)
            previous = buttons;
        if (pressed & buttonUp)
            item = item == 0 ? itemCount - 1 : item - 1;
        if (pressed & buttonDown)
            item = item == itemCount - 1 ? 0 : item + 1;
        if ((pressed & (buttonStart | buttonCross)) && item == itemMusic) {
            STATE->musicOn = !STATE->musicOn;
            if (STATE->musicOn)
                cdPlayTitleTune();
            else
                cdStop();
        }
        drawTitle(ordering, frame, item);
        gpuEndFrame(ordering);
        STATE->titleFrames = frame + 1;
        STATE->menuItem = (unsigned int)item;
        gpuFlip();
        if ((pressed & (buttonStart | buttonCross)) && item == itemRace)
            return;
    }
}
