/* The kernel's calls the demo makes. */
#include "../bios_stub.h"

BIOS_STUB(bios_printf, 0xA0, 0x3F);
BIOS_STUB(bios_open, 0xA0, 0x00);
BIOS_STUB(bios_read, 0xA0, 0x02);
BIOS_STUB(bios_close, 0xA0, 0x04);
BIOS_STUB(bios_write, 0xA0, 0x03);
BIOS_STUB(bios_bu_init, 0xA0, 0x70);
BIOS_STUB(bios_open_event, 0xB0, 0x08);
BIOS_STUB(bios_test_event, 0xB0, 0x0B);
BIOS_STUB(bios_enable_event, 0xB0, 0x0C);
BIOS_STUB(bios_init_card, 0xB0, 0x4A);
BIOS_STUB(bios_start_card, 0xB0, 0x4B);
BIOS_STUB(bios_flush_cache, 0xA0, 0x44);
