/* The GPU side of the demo: two display buffers, and each frame's
   ordering table cleared by DMA channel 6 and sent as a linked list by channel 2; a paused
   picture is the one on show copied within video memory into the other buffer. */
#include "demo.h"

#define BUFFER_Y(b) ((b) ? 256 : 0)
#define TEXTURE_X 640
#define PACKET_WORDS 2048
#define READY_FOR_COMMAND (1u << 26)

static unsigned int ordering[ORDERING_LENGTH];
static unsigned int packets[PACKET_WORDS];
static unsigned int packetsUsed;
static int shown;

static void waitDma(int channel)
{
    while (DMA_CHCR(channel) & 0x01000000)
        ;
}

void gpuStart(void)
{
    GP1 = 0x00000000;         /* reset */
    GP1 = 0x08000001;         /* 320 x 240, NTSC, 15-bit */
    GP1 = 0x06C60260;         /* horizontal range */
    GP1 = 0x07040010;         /* vertical range */
    GP1 = 0x05000000;         /* show buffer 0 */
    GP1 = 0x03000000;         /* display on */
    GP1 = 0x04000002;         /* DMA from the CPU */
    DPCR = DPCR | 0x08000800; /* channels 2 and 6 on */
}

unsigned int* gpuBeginFrame(int buffer)
{
    const unsigned int top = BUFFER_Y(buffer);
    packetsUsed = 0;
    DMA_MADR(6) = (unsigned int)&ordering[ORDERING_LENGTH - 1];
    DMA_BCR(6) = ORDERING_LENGTH;
    DMA_CHCR(6) = 0x11000002;
    waitDma(6);
    GP0 = 0xE1000600 | (TEXTURE_X / 64) | 2 << 7; /* dither, draw on show, 15-bit page */
    GP0 = 0xE3000000 | top << 10;
    GP0 = 0xE4000000 | (top + 239) << 10 | 319;
    GP0 = 0xE5000000 | top << 11;
    GP0 = 0x02200C10; /* clear to dark blue */
    GP0 = top << 16;
    GP0 = 240 << 16 | 320;
    return ordering;
}

unsigned int* gpuPacket(unsigned int words)
{
    unsigned int* packet = &packets[packetsUsed];
    packetsUsed += words + 1;
    return packet;
}

void gpuInsert(unsigned int* table, unsigned int depth, unsigned int* packet, unsigned int words)
{
    packet[0] = words << 24 | (table[depth] & 0xFFFFFF);
    table[depth] = (unsigned int)packet & 0xFFFFFF;
}

void gpuEndFrame(unsigned int* table)
{
    DMA_MADR(2) = (unsigned int)&table[ORDERING_LENGTH - 1];
    DMA_BCR(2) = 0;
    DMA_CHCR(2) = 0x01000401;
    waitDma(2);
}

void gpuShow(int buffer)
{
    GP1 = 0x05000000 | BUFFER_Y(buffer) << 10;
}

unsigned int* gpuNextFrame(void)
{
    return gpuBeginFrame(!shown);
}

void gpuFlip(void)
{
    waitVblank();
    shown = !shown;
    gpuShow(shown);
}

void gpuCopyShown(void)
{
    while (!(GP1 & READY_FOR_COMMAND))
        ;
    GP0 = 0x80000000;
    GP0 = (unsigned int)BUFFER_Y(shown) << 16;
    GP0 = (unsigned int)BUFFER_Y(!shown) << 16;
    GP0 = 240 << 16 | 320;
}
