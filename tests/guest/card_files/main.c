/* Saves on the memory card the way a title does: files of 3 blocks made on "bu00:",
   written and read back both at once and as queued jobs that end with events, listed
   with firstfile and nextfile, and one of them deleted. The program counts the vertical
   blanks it sees while it waits, so the test can check how long the card took.
   Results (R[n]):
     0, 1   the descriptors of the two files made (each closed at once)
     2      the descriptor opened for the synchronous transfers
     3, 4   write of 256 bytes: its answer, then the card event and the file event seen
     6, 7   read of the same 256 bytes: its answer, then 1 when they came back unchanged
     8      the descriptor opened for the asynchronous transfers
     9-11   write of 256 bytes across the first block's end: its answer, the frames until
            the file event, then the descriptor's own event
     12-15  the read of those bytes: its answer, frames, the descriptor's event, 1 when
            they came back unchanged
     16     the files listed, 17 and 18 the first one's size and first frame
     19     _card_read of frame 64: its answer, 20 the frames until the card event,
     21     1 when it holds the first 128 bytes written
     22     erase's answer, 23 the files listed after it, 24 and 25 the first one's size
            and first frame
     26     FileWrite to a closed descriptor
   The names listed go to NAMES, 32 bytes each; those after the erase from the fifth on. */
#define R ((volatile unsigned int*)0x80100000)
#define NAMES ((char*)0x80100200)
#define DONE ((volatile unsigned int*)0x801000FC)
#define I_STAT (*(volatile unsigned int*)0x1F801070)

#include "../bios_stub.h"

BIOS_STUB(bios_open, 0xB0, 0x32);
BIOS_STUB(bios_seek, 0xB0, 0x33);
BIOS_STUB(bios_read, 0xB0, 0x34);
BIOS_STUB(bios_write, 0xB0, 0x35);
BIOS_STUB(bios_close, 0xB0, 0x36);
BIOS_STUB(bios_firstfile, 0xB0, 0x42);
BIOS_STUB(bios_nextfile, 0xB0, 0x43);
BIOS_STUB(bios_erase, 0xB0, 0x45);
BIOS_STUB(bios_init_card, 0xB0, 0x4A);
BIOS_STUB(bios_start_card, 0xB0, 0x4B);
BIOS_STUB(bios_card_read, 0xB0, 0x4F);
BIOS_STUB(bios_bu_init, 0xA0, 0x70);
BIOS_STUB(bios_open_event, 0xB0, 0x08);
BIOS_STUB(bios_enable_event, 0xB0, 0x0C);
BIOS_STUB(bios_test_event, 0xB0, 0x0B);

struct DirEntry {
    char name[20];
    int attribute;
    int size;
    struct DirEntry* next;
    int head;
    char system[4];
};

int bios_open(const char* name, unsigned int mode);
int bios_seek(int fd, int offset, int whence);
int bios_read(int fd, void* to, unsigned int count);
int bios_write(int fd, const void* from, unsigned int count);
int bios_close(int fd);
struct DirEntry* bios_firstfile(const char* name, struct DirEntry* entry);
struct DirEntry* bios_nextfile(struct DirEntry* entry);
int bios_erase(const char* name);
void bios_init_card(unsigned int value);
int bios_start_card(void);
int bios_card_read(unsigned int channel, unsigned int frame, void* to);
void bios_bu_init(void);
unsigned int bios_open_event(unsigned int eventClass, unsigned int spec, unsigned int mode, void* handler);
int bios_enable_event(unsigned int event);
int bios_test_event(unsigned int event);

#define CREATE_3_BLOCKS ((3u << 16) | 0x200)
#define READ_WRITE 3u
#define ASYNC 0x8000u

static const char first[] = "bu00:BESLES-QVCARD00";
static const char second[] = "bu00:BESLES-QVCARD01";
static unsigned char dataA[256], dataB[256], back[256];
static struct DirEntry entry;
static unsigned int frames;

static unsigned int openEnabled(unsigned int eventClass, unsigned int spec)
{
    unsigned int event = bios_open_event(eventClass, spec, 0x2000, 0);
    bios_enable_event(event);
    return event;
}

/* The vertical blanks seen until the event is delivered. */
static unsigned int framesUntil(unsigned int event)
{
    unsigned int start = frames;
    while (!bios_test_event(event)) {
        if (I_STAT & 1) {
            I_STAT = ~1u;
            ++frames;
        }
    }
    return frames - start;
}

static unsigned int same(const unsigned char* a, const unsigned char* b, unsigned int n)
{
    unsigned int i;
    for (i = 0; i < n; ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}

static unsigned int listFiles(unsigned int slot, char* names)
{
    unsigned int count = 0, i;
    struct DirEntry* found = bios_firstfile("bu00:", &entry);
    while (found) {
        for (i = 0; i < 20 && entry.name[i]; ++i)
            names[count * 32 + i] = entry.name[i];
        names[count * 32 + i] = 0;
        if (count == 0) {
            R[slot] = entry.size;
            R[slot + 1] = entry.head;
        }
        ++count;
        found = bios_nextfile(&entry);
    }
    return count;
}

int main(void)
{
    unsigned int cardDone, fileDone, own, i;
    int fd;

    for (i = 0; i < 256; ++i) {
        dataA[i] = (unsigned char)(i * 7 + 1);
        dataB[i] = (unsigned char)(i * 13 + 5);
    }
    cardDone = openEnabled(0xF0000011, 4);
    fileDone = openEnabled(0xF4000001, 4);

    bios_init_card(1);
    bios_start_card();
    bios_bu_init();

    fd = bios_open(first, CREATE_3_BLOCKS);
    R[0] = fd;
    bios_close(fd);
    fd = bios_open(second, CREATE_3_BLOCKS);
    R[1] = fd;
    bios_close(fd);

    fd = bios_open(first, READ_WRITE);
    R[2] = fd;
    bios_test_event(cardDone);
    R[3] = bios_write(fd, dataA, 256);
    R[4] = bios_test_event(cardDone);
    R[5] = bios_test_event(fileDone);
    bios_seek(fd, 0, 0);
    R[6] = bios_read(fd, back, 256);
    R[7] = same(back, dataA, 256);
    bios_close(fd);

    fd = bios_open(first, READ_WRITE | ASYNC);
    R[8] = fd;
    own = openEnabled(fd, 4);
    bios_seek(fd, 8192 - 128, 0);
    R[9] = bios_write(fd, dataB, 256);
    R[10] = framesUntil(fileDone);
    R[11] = bios_test_event(own);
    bios_seek(fd, 8192 - 128, 0);
    R[12] = bios_read(fd, back, 256);
    R[13] = framesUntil(fileDone);
    R[14] = bios_test_event(own);
    R[15] = same(back, dataB, 256);
    bios_close(fd);

    R[16] = listFiles(17, NAMES);

    bios_test_event(cardDone);
    R[19] = bios_card_read(0x00, 64, back);
    R[20] = framesUntil(cardDone);
    R[21] = same(back, dataA, 128);

    R[22] = bios_erase(first);
    R[23] = listFiles(24, NAMES + 4 * 32);
    R[26] = bios_write(fd, dataA, 128);
    *DONE = 0xD0E;
    for (;;)
        ;
}
