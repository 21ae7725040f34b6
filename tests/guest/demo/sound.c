/* A tone on voice 0: one looping ADPCM block of a square wave, written into sound RAM
   through the data port and keyed on and off by the main loop. */
#include "demo.h"

#define TONE_ADDRESS 0x1000

/* Shift 0, no filter; start, loop and end flags; 14 samples high, 14 low. */
static const unsigned char block[16] = {
    0x00, 0x07, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
};

void soundStart(void)
{
    int i;
    SPU(0x1AA) = 0xC000; /* on, not muted */
    SPU(0x180) = 0x3FFF;
    SPU(0x182) = 0x3FFF;
    SPU(0x1AC) = 0x0004;
    SPU(0x1AA) = 0xC010; /* manual transfer */
    SPU(0x1A6) = TONE_ADDRESS / 8;
    for (i = 0; i < 16; i += 2)
        SPU(0x1A8) = (unsigned short)(block[i] | block[i + 1] << 8);
    SPU(0x1AA) = 0xC000;
    SPU(0x00) = 0x1800; /* voice 0: volumes, pitch, start, envelope, loop */
    SPU(0x02) = 0x1800;
    SPU(0x04) = 0x0400;
    SPU(0x06) = TONE_ADDRESS / 8;
    SPU(0x08) = 0x000F;
    SPU(0x0A) = 0x1FC4;
    SPU(0x0E) = TONE_ADDRESS / 8;
}

void soundKeyOn(void)
{
    SPU(0x188) = 1;
    STATE->keyOns = STATE->keyOns + 1;
}

void soundKeyOff(void)
{
    SPU(0x18C) = 1;
}
