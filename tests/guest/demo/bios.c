/* The kernel's calls the demo makes. */
#include "../bios_stub.h"

BIOS_STUB(bios_printf, 0xA0, 0x3F);
