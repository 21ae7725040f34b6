/* A tone on voice 0: one looping ADPCM block of a square wave, written into sound RAM
   through the data port and keyed on and off by the main loop; the engine on voice 1, the
   same block looping, its pitch and loudness rising with the car's speed. */
#include "demo.h"

#define TONE_ADDRESS 0x1000

/* Shift 0, no filter; start, loop and end flags; 14 samples high, 14 low. */
static const unsigned char block[16] = {
    0x00, 0x07, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
};

/* A voice playing the block: its volumes, pitch, start, envelope and loop. */
static void setVoice(int voice, unsigned short volume, unsigned short pitch)
{
    const int at = 16 * voice;
    SPU(at + 0x00) = volume;
    SPU(at + 0x02) = volume;
    SPU(at + 0x04) = pitch;
    SPU(at + 0x06) = TONE_ADDRESS / 8;
    SPU(at + 0x08) = 0x000F;
    SPU(at + 0x0A) = 0x1FC4;
    SPU(at + 0x0E) = TONE_ADDRESS / 8;
}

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
    setVoice(0, 0x1800, 0x0400);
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

void soundEngineStart(void)
{
    setVoice(1, 0, 0x0200);
    SPU(0x188) = 2;
}

void soundEngine(int speed)
{
    SPU(0x10) = (unsigned short)(speed >> 3);
    SPU(0x12) = (unsigned short)(speed >> 3);
    SPU(0x14) = (unsigned short)(0x0200 + (speed >> 4));
}
