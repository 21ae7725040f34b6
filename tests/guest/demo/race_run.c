/* The race overlay's entry: the race, one picture a vertical blank, a beep every two
   seconds or when cross is pressed, and a line of text every second; Select turns the
   music off and on again, triangle the far view on and off, and Start pauses the race on a
   copy of the picture on show, drawing nothing until Start is pressed again. A Start still
   held from the menu pauses nothing. */
#include "demo.h"

OVERLAY_ENTRY void raceRun(unsigned int buttons)
{
    /* Counted rather than divided, so the loop has no division and no trap for zero. */
    unsigned int frame, beat = 0, second = 0, pressed = 0;
    int answered, farView = 0, paused = 0;

    if (!wallsLoad()) {
        bios_printf("no walls on the disc\n");
        for (;;)
            waitVblank();
    }
    sceneStart();
    raceStart();
    if (STATE->musicOn)
        cdStartRaceMusic();
    /* A Start held on into the race is no press. */
    buttons |= padRead(&answered) & buttonStart;
    for (frame = 0;; ++frame) {
        unsigned int previous = buttons;
        buttons = padRead(&answered);
        pressed = buttons & ~previous;
        if (answered)
            STATE->padAnswers = STATE->padAnswers + 1;
        if (pressed & buttonStart) {
            paused = !paused;
            STATE->paused = (unsigned int)paused;
            if (paused)
                gpuCopyShown();
        }
        if (pressed & buttonTriangle) {
            farView = !farView;
            sceneFarView(farView);
        }
        if (!paused) {
            unsigned int* ordering = gpuNextFrame();
            STATE->facesDrawn = raceFrame(ordering, buttons);
            gpuEndFrame(ordering);
        }
        if (pressed & buttonSelect) {
            STATE->musicOn = !STATE->musicOn;
            if (STATE->musicOn)
                cdStartRaceMusic();
            else
                cdStop();
        }
        if (STATE->musicOn)
            cdKeepMusic();
        cardKeep();
        if (beat == 0 || (pressed & buttonCross))
            soundKeyOn();
        else if (beat == 30)
            soundKeyOff();
        if (second == 0)
            bios_printf("frame %d, %d faces, buttons %04x\n", frame, STATE->facesDrawn, buttons);
        STATE->buttons = buttons;
        STATE->frames = frame + 1;
        beat = beat == 119 ? 0 : beat + 1;
        second = second == 59 ? 0 : second + 1;
        /* The frame that pauses shows the copy; the paused ones show it on. */
        if (paused && !(pressed & buttonStart))
            waitVblank();
        else
            gpuFlip();
    }
}
