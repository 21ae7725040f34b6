/* The best lap kept in a file on the memory card in port 1: read when the program starts,
   and written when a lap beats it, as a queued write whose end the card's file event tells,
   looked for once a frame. Without a card, or with a file not of ours, there is no best
   lap to start from, and nothing is kept. */
#include "demo.h"

#define CREATE_1_BLOCK ((1u << 16) | 0x200)
#define READ_ONLY 1u
#define READ_WRITE 3u
#define ASYNC 0x8000u
#define EVENT_DONE 4
#define EVENT_READY 0x2000
#define SAVE_BYTES 256
#define LAP_AT 128

static const char saveName[] = "bu00:BASCUS-QVDM0BEST";
static const char magic[4] = {'Q', 'V', 'B', 'L'};
static unsigned char save[SAVE_BYTES];
static unsigned int fileDone;
static int writing = -1;

static unsigned int openEnabled(unsigned int eventClass)
{
    unsigned int event = bios_open_event(eventClass, EVENT_DONE, EVENT_READY, 0);
    bios_enable_event(event);
    return event;
}

void cardStart(void)
{
    openEnabled(0xF0000011);
    fileDone = openEnabled(0xF4000001);
    bios_init_card(1);
    bios_start_card();
    bios_bu_init();
}

unsigned int cardLoadBest(void)
{
    int fd = bios_open(saveName, READ_ONLY), i;
    unsigned int best = 0;
    if (fd < 0)
        return 0;
    if (bios_read(fd, save, SAVE_BYTES) == SAVE_BYTES) {
        for (i = 0; i < 4 && save[LAP_AT + i] == (unsigned char)magic[i]; ++i)
            ;
        if (i == 4)
            best = save[LAP_AT + 4] | save[LAP_AT + 5] << 8 | save[LAP_AT + 6] << 16 | save[LAP_AT + 7] << 24;
    }
    bios_close(fd);
    return best;
}

/* The file's first frame is its title frame: "SC", no icon frames but one, one block, and
   the title; the lap follows in the second. */
static void fillSave(unsigned int frames)
{
    static const char title[] = "QUILLORE BEST LAP";
    int i;
    for (i = 0; i < SAVE_BYTES; ++i)
        save[i] = 0;
    save[0] = 'S';
    save[1] = 'C';
    save[2] = 0x11;
    save[3] = 1;
    for (i = 0; title[i]; ++i)
        save[4 + i] = (unsigned char)title[i];
    for (i = 0; i < 4; ++i)
        save[LAP_AT + i] = (unsigned char)magic[i];
    save[LAP_AT + 4] = (unsigned char)frames;
    save[LAP_AT + 5] = (unsigned char)(frames >> 8);
    save[LAP_AT + 6] = (unsigned char)(frames >> 16);
    save[LAP_AT + 7] = (unsigned char)(frames >> 24);
}

void cardSaveBest(unsigned int frames)
{
    int fd;
    if (writing >= 0)
        return;
    fd = bios_open(saveName, READ_WRITE | ASYNC);
    if (fd < 0) {
        fd = bios_open(saveName, CREATE_1_BLOCK);
        if (fd < 0)
            return;
        bios_close(fd);
        fd = bios_open(saveName, READ_WRITE | ASYNC);
        if (fd < 0)
            return;
    }
    fillSave(frames);
    bios_test_event(fileDone);
    if (bios_write(fd, save, SAVE_BYTES) != 0) {
        bios_close(fd);
        return;
    }
    writing = fd;
}

void cardKeep(void)
{
    if (writing < 0 || !bios_test_event(fileDone))
        return;
    bios_close(writing);
    writing = -1;
    STATE->saves = STATE->saves + 1;
}
