# Entry of every guest program: set a stack at the top of RAM and call main.
        .section .text.start, "ax"
        .set noreorder
        .globl _start
_start:
        lui   $sp, 0x801f
        ori   $sp, $sp, 0xfff0
        jal   main
        nop
1:      j     1b
        nop
