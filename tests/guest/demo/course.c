/* The race's course, read from the disc with the kernel's file calls at start: one sector
   holding "QVCR", its count of points, then each point's x and z, a cosine and sine of
   1/4096 round the ring. It is taken only when the whole sector came and both agree. */
#include "demo.h"

#define SECTOR_BYTES 2048
#define COURSE_MAGIC 0x52435651 /* "QVCR" */
#define HEADER_WORDS 2

static unsigned int sector[SECTOR_BYTES / 4];
static short ring[COURSE_POINTS][2];

int courseLoad(void)
{
    const short* points = (const short*)&sector[HEADER_WORDS];
    int fd = bios_open("cdrom:\\COURSE.DAT;1", 1), bytes, i;
    if (fd < 0)
        return 0;
    bytes = bios_read(fd, sector, SECTOR_BYTES);
    bios_close(fd);
    if (bytes != SECTOR_BYTES || sector[0] != COURSE_MAGIC || sector[1] != COURSE_POINTS)
        return 0;
    for (i = 0; i < COURSE_POINTS; ++i) {
        ring[i][0] = points[2 * i];
        ring[i][1] = points[2 * i + 1];
    }
    return 1;
}

int ringX(int point, int radius)
{
    return ring[point][0] * radius >> 12;
}

int ringZ(int point, int radius)
{
    return ring[point][1] * radius >> 12;
}
