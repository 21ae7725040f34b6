/* The CD-ROM drive through its ports: commands with their answers waited for a bounded
   time, the music file found in the disc's root directory with ReadN, the title tune played
   from its CD audio track and the race music streamed with ReadS from one channel of the
   interleaved XA file. */
#include "demo.h"

#define CD_INDEX IO8(0x1F801800)
#define CD_PORT1 IO8(0x1F801801)
#define CD_PORT2 IO8(0x1F801802)
#define CD_PORT3 IO8(0x1F801803)
#define CD_WAIT 3000000
#define SECTOR_BYTES 2048

enum {
    cdSetloc = 0x02,
    cdPlay = 0x03,
    cdReadN = 0x06,
    cdStopMotor = 0x08,
    cdPause = 0x09,
    cdSetfilter = 0x0D,
    cdSetmode = 0x0E,
    cdReadS = 0x1B,
};

static unsigned char sector[SECTOR_BYTES];
static unsigned int musicSector;

/* Takes a waiting interrupt: acknowledges it and gives its type, 0 when none waits. */
static unsigned int cdTake(void)
{
    unsigned int type;
    CD_INDEX = 1;
    type = CD_PORT3 & 7;
    if (type) {
        CD_INDEX = 0;
        while (CD_INDEX & 0x20)
            (void)CD_PORT1;
        CD_INDEX = 1;
        CD_PORT3 = 0x07;
    }
    return type;
}

/* Waits a bounded time for an interrupt of the wanted type or an error (INT5), dropping
   others that come first; gives its type, 0 when none came. */
static unsigned int cdWaitFor(unsigned int wanted)
{
    unsigned int tries, type;
    for (tries = 0; tries < CD_WAIT; ++tries) {
        type = cdTake();
        if (type == wanted || type == 5)
            return type;
    }
    return 0;
}

static void cdSend(unsigned int command, const unsigned char* parameters, unsigned int count)
{
    unsigned int i;
    CD_INDEX = 0;
    for (i = 0; i < count; ++i)
        CD_PORT2 = parameters[i];
    CD_PORT1 = (unsigned char)command;
}

/* A command whose first answer is all it gives; true when that answer is INT3. */
static int cdCommand(unsigned int command, const unsigned char* parameters, unsigned int count)
{
    cdSend(command, parameters, count);
    return cdWaitFor(3) == 3;
}

static void cdPauseDrive(void)
{
    if (cdCommand(cdPause, 0, 0))
        cdWaitFor(2);
}

static unsigned char bcd(unsigned int value)
{
    unsigned int tens = 0;
    while (value >= 10) {
        value -= 10;
        ++tens;
    }
    return (unsigned char)(tens << 4 | value);
}

static int cdSeekTo(unsigned int lba)
{
    unsigned char at[3];
    unsigned int minutes = 0, seconds = 0;
    lba += 150;
    while (lba >= 4500) {
        lba -= 4500;
        ++minutes;
    }
    while (lba >= 75) {
        lba -= 75;
        ++seconds;
    }
    at[0] = bcd(minutes);
    at[1] = bcd(seconds);
    at[2] = bcd(lba);
    return cdCommand(cdSetloc, at, 3);
}

/* One 2048-byte data sector into the buffer through ReadN, then Pause. */
static int cdReadSector(unsigned int lba)
{
    unsigned int i, type;
    unsigned char mode = 0x00;
    if (!cdCommand(cdSetmode, &mode, 1) || !cdSeekTo(lba) || !cdCommand(cdReadN, 0, 0))
        return 0;
    type = cdWaitFor(1);
    if (type == 1) {
        CD_INDEX = 0;
        CD_PORT3 = 0x80; /* the sector's data to the FIFO */
        for (i = 0; i < SECTOR_BYTES; ++i)
            sector[i] = CD_PORT2;
        STATE->sectorsRead = STATE->sectorsRead + 1;
    }
    cdPauseDrive();
    return type == 1;
}

static unsigned int word32(const unsigned char* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | (unsigned int)at[3] << 24;
}

/* The first sector of a file of the root directory, 0 when not found. */
static unsigned int cdFindFile(const char* name)
{
    unsigned int at = 0, root, i;
    if (!cdReadSector(16))
        return 0;
    root = word32(&sector[156 + 2]);
    if (!cdReadSector(root))
        return 0;
    while (at < SECTOR_BYTES && sector[at]) {
        const unsigned char* record = &sector[at];
        for (i = 0; name[i] && i < record[32] && record[33 + i] == (unsigned char)name[i]; ++i)
            ;
        if (!name[i] && i < record[32] && record[33 + i] == ';')
            return word32(&record[2]);
        at += record[0];
    }
    return 0;
}

void cdStart(void)
{
    SPU(0x1B0) = 0x3FFF; /* CD audio volume */
    SPU(0x1B2) = 0x3FFF;
    SPU(0x1AA) = SPU(0x1AA) | 1;
    musicSector = cdFindFile("MUSIC.XA");
}

void cdPlayTitleTune(void)
{
    unsigned char mode = 0x00, track = 0x02;
    if (cdCommand(cdSetmode, &mode, 1))
        cdCommand(cdPlay, &track, 1);
}

/* Channel 0 of file 1, decoded by the drive; at single speed one sector in four is this
   channel's, 18.75 a second as 37,800 Hz stereo wants. Every read is at single speed, so
   the drive never stops to change its speed. */
static void cdStreamMusic(void)
{
    unsigned char filter[2] = {1, 0}, mode = 0x48;
    if (musicSector && cdCommand(cdSetfilter, filter, 2) && cdCommand(cdSetmode, &mode, 1) && cdSeekTo(musicSector))
        cdCommand(cdReadS, 0, 0);
}

void cdStartRaceMusic(void)
{
    cdPauseDrive();
    cdStreamMusic();
}

/* Past the XA file's end the drive hands up data sectors: the music starts over. */
void cdKeepMusic(void)
{
    const unsigned int type = cdTake();
    if (type == 1 || type == 4 || type == 5) {
        STATE->musicLoops = STATE->musicLoops + 1;
        cdPauseDrive();
        cdStreamMusic();
    }
}

/* Without music the drive spins down. */
void cdStop(void)
{
    if (cdCommand(cdStopMotor, 0, 0))
        cdWaitFor(2);
}
