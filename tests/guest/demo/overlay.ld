/* An overlay of the demo: its code from OVERLAY_BASE (demo.h), entered at its first word,
   then its data with its zeroed data kept in the file, so that loading the file is all the
   setting up it needs. It calls the program's functions at their addresses in the
   program's ELF file, given to the link with --just-symbols; the linker reads those
   addresses sign-extended, so the overlay's are written so too, for its calls to reach
   the program's in the same 256 MiB. */
SECTIONS
{
  . = 0xFFFFFFFF80080000;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) *(.sdata .sdata.*) *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) LONG(0) }
  ASSERT(. <= 0xFFFFFFFF80090000, "the overlay is larger than its region")
  _gp = 0;
  /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.comment) *(.pdr) *(.gnu.attributes) *(.note*) *(.mdebug*) }
}
