/* The kernel's calls the demo makes. */
#include "../bios_stub.h"

BIOS_STUB(bios_printf, 0xA0, 0x3F);
BIOS_STUB(bios_open_event, 0xB0, 0x08);
BIOS_STUB(bios_wait_event, 0xB0, 0x0A);
BIOS_STUB(bios_enable_event, 0xB0, 0x0C);
