/* The kernel's calls the demo makes, reached as a title reaches them: the function
   number is loaded in the jump's delay slot. */
#define BIOS_STUB(name, vector, number)                                                  \
    __asm__(".set noreorder\n.globl " #name "\n" #name ":\n  li $t2, " #vector "\n"      \
            "  jr $t2\n  li $t1, " #number "\n.set reorder\n")

BIOS_STUB(bios_printf, 0xA0, 0x3F);
BIOS_STUB(bios_open_event, 0xB0, 0x08);
BIOS_STUB(bios_wait_event, 0xB0, 0x0A);
BIOS_STUB(bios_enable_event, 0xB0, 0x0C);
