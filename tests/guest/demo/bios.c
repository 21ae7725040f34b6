/* The kernel's text output, reached as a title reaches it: the function number is
   loaded in the jump's delay slot. */
__asm__(".set noreorder\n.globl bios_printf\nbios_printf:\n  li $t2, 0xA0\n"
        "  jr $t2\n  li $t1, 0x3F\n.set reorder\n");
