/* The kernel's calls the demo makes. */
#include "../bios_stub.h"

BIOS_STUB(bios_printf, 0xA0, 0x3F);
BIOS_STUB(bios_open, 0xA0, 0x00);
BIOS_STUB(bios_read, 0xA0, 0x02);
BIOS_STUB(bios_close, 0xA0, 0x04);
