/* The demo's main loop, after the intro movie and the title screen: the race, one picture a
   vertical blank, a beep every two seconds or when cross is pressed, and a line of text every
   second. */
#include "demo.h"

/* The wait runs guest code, as a title's own wait does: the console's vertical blank comes
   when the guest's cycles reach it, so a wait inside the kernel would never see it. */
void waitVblank(void)
{
    while (!(I_STAT & 1))
        ;
    I_STAT = ~1u;
}

int main(void)
{
    /* Counted rather than divided, so the loop has no division and no trap for zero. */
    unsigned int frame, beat = 0, second = 0, buttons = 0, pressed = 0, movieFrames;
    int answered;

    bios_printf("quillore demo QVDM-00001\n");
    gpuStart();
    fontUpload();
    sceneStart();
    if (!courseLoad()) {
        bios_printf("no course on the disc\n");
        for (;;)
            waitVblank();
    }
    soundStart();
    cardStart();
    STATE->bestLap = cardLoadBest();
    cdStart();
    buttons = padRead(&answered);
    STATE->musicOn = !(buttons & buttonSelect);
    if (STATE->musicOn)
        cdPlayTitleTune();
    else
        cdStop();
    I_STAT = 0;
    movieFrames = moviePlay();
    if (movieFrames)
        bios_printf("intro: %d movie frames\n", movieFrames);
    titleRun();
    raceStart();
    if (STATE->musicOn)
        cdStartRaceMusic();
    for (frame = 0;; ++frame) {
        unsigned int* ordering = gpuNextFrame();
        unsigned int previous = buttons;
        buttons = padRead(&answered);
        pressed = buttons & ~previous;
        if (answered)
            STATE->padAnswers = STATE->padAnswers + 1;
        STATE->facesDrawn = raceFrame(ordering, buttons);
        gpuEndFrame(ordering);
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
        gpuFlip();
    }
    return 0;
}
