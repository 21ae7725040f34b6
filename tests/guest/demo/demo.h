/* The demo title: a spinning cube, half its faces shaded and half textured, drawn with
   the GTE and the GPU through an ordering table; a tone on the sound unit; the pad read
   through the serial port; text through the BIOS; one picture a vertical blank. */
#ifndef DEMO_H
#define DEMO_H

#define IO32(a) (*(volatile unsigned int*)(a))
#define IO16(a) (*(volatile unsigned short*)(a))
#define IO8(a) (*(volatile unsigned char*)(a))

#define I_STAT IO32(0x1F801070)
#define GP0 IO32(0x1F801810)
#define GP1 IO32(0x1F801814)
#define DPCR IO32(0x1F8010F0)
#define DMA_MADR(ch) IO32(0x1F801080 + 16 * (ch))
#define DMA_BCR(ch) IO32(0x1F801084 + 16 * (ch))
#define DMA_CHCR(ch) IO32(0x1F801088 + 16 * (ch))
#define SPU(offset) IO16(0x1F801C00 + (offset))

/* What the demo has done, where tests can read it. */
struct DemoState {
    unsigned int frames;
    unsigned int buttons;
    unsigned int facesDrawn;
    unsigned int keyOns;
    unsigned int padAnswers;
};
#define STATE ((volatile struct DemoState*)0x80100000)

/* Pad buttons as the port gives them, 1 = pressed. */
enum {
    buttonUp = 1 << 4,
    buttonRight = 1 << 5,
    buttonDown = 1 << 6,
    buttonLeft = 1 << 7,
    buttonCross = 1 << 14,
};

int bios_printf(const char* format, ...);

void gpuStart(void);
void gpuUploadTexture(void);
/* Starts a frame into the buffer not on show and gives its ordering table. */
unsigned int* gpuBeginFrame(int buffer);
/* The next free words of the frame's packet memory. */
unsigned int* gpuPacket(unsigned int words);
/* Links a packet of words (tag word excluded) into the ordering table at depth. */
void gpuInsert(unsigned int* ordering, unsigned int depth, unsigned int* packet, unsigned int words);
void gpuEndFrame(unsigned int* ordering);
void gpuShow(int buffer);

void sceneStart(void);
/* Turns the cube by the pad's steer and draws it; gives the faces drawn. */
unsigned int sceneDraw(unsigned int* ordering, unsigned int buttons);

void soundStart(void);
void soundKeyOn(void);
void soundKeyOff(void);

/* The pad's buttons, 1 = pressed; answered is set when a pad answered. */
unsigned int padRead(int* answered);

#define ORDERING_LENGTH 256

#endif
