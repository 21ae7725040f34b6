/* A kernel call as titles make it: jump to the table's vector with the function number
   loaded in the jump's delay slot, as the kernel's own stubs do. */
#define BIOS_STUB(name, vector, number)                                                                                \
    __asm__(".set noreorder\n.globl " #name "\n" #name ":\n  li $t2, " #vector "\n"                                    \
            "  jr $t2\n  li $t1, " #number "\n.set reorder\n")
