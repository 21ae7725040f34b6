/* The menu's and the race's code are files on the disc, loaded in turn at the same address
   over each other, as a title loads the code of its parts; each is entered at its first
   word. */
#include "demo.h"

int overlayRun(const char* name, unsigned int buttons)
{
    int fd = bios_open(name, 1), bytes;
    if (fd < 0)
        return 0;
    bytes = bios_read(fd, (void*)OVERLAY_BASE, OVERLAY_BYTES);
    bios_close(fd);
    if (bytes <= 0)
        return 0;
    /* The instruction cache may still hold the code that was there before. */
    bios_flush_cache();
    ((OverlayEntry)OVERLAY_BASE)(buttons);
    return 1;
}
