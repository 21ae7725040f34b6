/* The walls' texture, read from the disc with the kernel's file calls when the race starts
   and copied into VRAM beside the font: "QVTX", its width and height, then its texels, row
   by row. It is taken only when the whole file came and it is WALL_TEXELS square. */
#include "demo.h"

#define HEADER_BYTES 8
#define TEXEL_BYTES (WALL_TEXELS * WALL_TEXELS * 2)
#define TEXTURE_MAGIC 0x58545651 /* "QVTX" */

static unsigned int file[(HEADER_BYTES + TEXEL_BYTES) / 4];

int wallsLoad(void)
{
    int fd = bios_open("cdrom:\\WALLS.TEX;1", 1), bytes, i;
    if (fd < 0)
        return 0;
    bytes = bios_read(fd, file, sizeof file);
    bios_close(fd);
    if (bytes != (int)sizeof file || file[0] != TEXTURE_MAGIC || file[1] != (WALL_TEXELS << 16 | WALL_TEXELS))
        return 0;
    GP0 = 0xA0000000;
    GP0 = WALL_Y << 16 | WALL_X;
    GP0 = WALL_TEXELS << 16 | WALL_TEXELS;
    for (i = HEADER_BYTES / 4; i < (int)(sizeof file / 4); ++i)
        GP0 = file[i];
    return 1;
}
