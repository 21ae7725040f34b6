/* The intro movie: read from the disc with the kernel's file calls, each frame's run-length
   words sent to the picture decoder by DMA channel 0, its 15-bit pixels taken back by
   channel 1 and uploaded in 16-pixel-wide strips by channel 2. Its last frames are uploaded
   into the hidden buffer instead and shown shrunk in a framed window, drawn as a texture from
   there. Start skips it. */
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
#define WINDOW_FROM_FRAME 32 /* the first frame shown in the window */
#define HIDDEN_Y 256
#define WINDOW_X 64
#define WINDOW_Y 48
#define WINDOW_WIDTH 192
#define WINDOW_HEIGHT 144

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

static void decodeFrame(unsigned int words, unsigned int width, unsigned int height, unsigned int top)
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
        GP0 = (top + (240 - height) / 2) << 16 | ((320 - width) / 2 + column * 16);
        GP0 = height << 16 | 16;
        DMA_MADR(2) = (unsigned int)&pixels[column * 8 * height];
        DMA_BCR(2) = (height / 2) << 16 | 16;
        DMA_CHCR(2) = 0x01000201;
        waitDma(2);
    }
}

/* One half of the window: a quadrilateral textured from the 15-bit page at word column
   pageX of the hidden buffer, its texels u0 to u0 + texels across, the film's rows down. */
static void windowHalf(unsigned int x, unsigned int pageX, unsigned int u0, unsigned int texels, unsigned int width,
                       unsigned int height)
{
    const unsigned int page = (pageX / 64) | 1 << 4 | 2 << 7;
    const unsigned int v0 = (240 - height) / 2, v1 = v0 + height, u1 = u0 + texels;
    GP0 = 0x2D000000; /* textured quadrilateral, its texels as they are */
    GP0 = WINDOW_Y << 16 | x;
    GP0 = v0 << 8 | u0;
    GP0 = WINDOW_Y << 16 | (x + WINDOW_WIDTH / 2);
    GP0 = page << 16 | v0 << 8 | u1;
    GP0 = (WINDOW_Y + WINDOW_HEIGHT) << 16 | x;
    GP0 = v1 << 8 | u0;
    GP0 = (WINDOW_Y + WINDOW_HEIGHT) << 16 | (x + WINDOW_WIDTH / 2);
    GP0 = v1 << 8 | u1;
}

/* The film's frame in the hidden buffer drawn into the shown one as a picture in a frame:
   each half of the film read through a page of its own, a page reaching 256 texels. */
static void drawWindow(unsigned int width, unsigned int height)
{
    const unsigned int left = (320 - width) / 2, half = width / 2;
    GP0 = 0xE3000000;
    GP0 = 0xE4000000 | 239 << 10 | 319;
    GP0 = 0xE5000000;
    GP0 = 0x02000000; /* black around */
    GP0 = 0;
    GP0 = 240 << 16 | 320;
    GP0 = 0x02C0C0C0; /* the frame */
    GP0 = (WINDOW_Y - 8) << 16 | (WINDOW_X - 16);
    GP0 = (WINDOW_HEIGHT + 16) << 16 | (WINDOW_WIDTH + 32);
    windowHalf(WINDOW_X, 0, left, half, width, height);
    windowHalf(WINDOW_X + WINDOW_WIDTH / 2, 128, left + half - 128, half, width, height);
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
        if (frames < WINDOW_FROM_FRAME) {
            decodeFrame(words, width, height, 0);
        } else {
            decodeFrame(words, width, height, HIDDEN_Y);
            drawWindow(width, height);
        }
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
