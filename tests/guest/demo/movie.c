/* The intro movie: read from the disc with the kernel's file calls, each frame's run-length
   words sent to the picture decoder by DMA channel 0, its 15-bit pixels taken back by
   channel 1 and uploaded in 16-pixel-wide strips by channel 2. Start skips it. */
#include "demo.h"

#define MDEC_DATA IO32(0x1F801820)
#define MDEC_CONTROL IO32(0x1F801824)
#define SECTOR_BYTES 2048
#define HEADER_WORDS 8
#define PAYLOAD_WORDS ((SECTOR_BYTES / 4) - HEADER_WORDS)
#define MOVIE_MAGIC 0x0160
#define KIND_SETUP 0x8000
#define KIND_FRAME 0x8001
#define FRAME_WORDS_MOST 8192
#define MOVIE_WIDTH_MOST 320
#define MOVIE_HEIGHT_MOST 240
#define VBLANKS_PER_FRAME 4

static unsigned int sector[SECTOR_BYTES / 4];
static unsigned int frameWords[FRAME_WORDS_MOST];
static unsigned int pixels[MOVIE_WIDTH_MOST * MOVIE_HEIGHT_MOST / 2];

static void waitDma(int channel)
{
    while (DMA_CHCR(channel) & 0x01000000)
        ;
}

/* Reads the next sector; gives its kind, 0 at the file's end or on a sector not ours. */
static unsigned int readSector(int fd)
{
    if (bios_read(fd, sector, SECTOR_BYTES) != SECTOR_BYTES || (sector[0] & 0xFFFF) != MOVIE_MAGIC)
        return 0;
    return sector[0] >> 16;
}

/* Gathers one unit's payload words from its sectors; gives their count, 0 when broken. */
static unsigned int readUnit(int fd, unsigned int kind)
{
    unsigned int index, count, words, taken = 0, i;
    if (readSector(fd) != kind)
        return 0;
    count = sector[1] >> 16;
    words = sector[3];
    if (words > FRAME_WORDS_MOST)
        return 0;
    for (index = 0;;) {
        for (i = 0; i < PAYLOAD_WORDS && taken < words; ++i)
            frameWords[taken++] = sector[HEADER_WORDS + i];
        if (++index == count)
            return taken;
        if (readSector(fd) != kind)
            return 0;
    }
}

static void decodeFrame(unsigned int words, unsigned int width, unsigned int height)
{
    unsigned int pixelWords = width * height / 2, column;
    MDEC_DATA = 0x38000000 | words; /* decode to 15-bit pixels */
    DMA_MADR(0) = (unsigned int)frameWords;
    DMA_BCR(0) = (words / 32) << 16 | 32;
    DMA_CHCR(0) = 0x01000201;
    waitDma(0);
    DMA_MADR(1) = (unsigned int)pixels;
    DMA_BCR(1) = (pixelWords / 32) << 16 | 32;
    DMA_CHCR(1) = 0x01000200;
    waitDma(1);
    /* Macroblocks come column by column: each 16-pixel-wide strip is whole in the output. */
    for (column = 0; column < width / 16; ++column) {
        GP0 = 0xA0000000;
        GP0 = (240 - height) / 2 << 16 | ((320 - width) / 2 + column * 16);
        GP0 = height << 16 | 16;
        DMA_MADR(2) = (unsigned int)&pixels[column * 8 * height];
        DMA_BCR(2) = (height / 2) << 16 | 16;
        DMA_CHCR(2) = 0x01000201;
        waitDma(2);
    }
}

unsigned int moviePlay(void)
{
    unsigned int words, width, height, i, frames = 0, buttons;
    int fd = bios_open("cdrom:\\INTRO.STR;1", 1), answered;
    if (fd < 0)
        return 0;
    words = readUnit(fd, KIND_SETUP);
    width = sector[4] & 0xFFFF;
    height = sector[4] >> 16;
    if (words == 0 || width > MOVIE_WIDTH_MOST || height > MOVIE_HEIGHT_MOST) {
        bios_close(fd);
        return 0;
    }
    MDEC_CONTROL = 0x80000000;
    MDEC_CONTROL = 0x60000000; /* DMA in and out */
    for (i = 0; i < words; ++i)
        MDEC_DATA = frameWords[i];
    DPCR = DPCR | 0x00000088; /* channels 0 and 1 on */
    GP1 = 0x05000000;         /* show buffer 0, cleared to black */
    GP0 = 0xE6000000;
    GP0 = 0x02000000;
    GP0 = 0;
    GP0 = 240 << 16 | 320;
    for (;;) {
        words = readUnit(fd, KIND_FRAME);
        if (words == 0)
            break;
        decodeFrame(words, width, height);
        ++frames;
        STATE->movieFrames = frames;
        for (i = 0; i < VBLANKS_PER_FRAME; ++i)
            waitVblank();
        buttons = padRead(&answered);
        if (buttons & buttonStart)
            break;
    }
    bios_close(fd);
    return frames;
}
