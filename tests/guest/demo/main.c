/* The demo's start: the course read from the disc, the sound unit, the card and the drive
   made ready, the intro movie, then the menu's code and the race's loaded from the disc in
   turn over each other. */
#include "demo.h"

/* The wait runs guest code, as a title's own wait does: the console's vertical blank comes
   when the guest's cycles reach it, so a wait inside the kernel would never see it. */
void waitVblank(void)
{
    while (!(I_STAT & 1))
        ;
    I_STAT = ~1u;
}

static void stop(const char* message)
{
    bios_printf(message);
    for (;;)
        waitVblank();
}

int main(void)
{
    unsigned int buttons, movieFrames;
    int answered;

    bios_printf("quillore demo QVDM-00001\n");
    gpuStart();
    fontUpload();
    if (!courseLoad())
        stop("no course on the disc\n");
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
    if (!overlayRun("cdrom:\\MENU.OVL;1", buttons))
        stop("no menu on the disc\n");
    if (!overlayRun("cdrom:\\RACE.OVL;1", buttons))
        stop("no race on the disc\n");
    return 0;
}
