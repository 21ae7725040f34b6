/* Takes each kind of exception the guest can cause, through its own handler at the
   exception vector, and leaves what the handler saw in RAM.
   Case n fills R[4n..4n+3]: Cause, EPC, the faulting instruction's address, and
   BadVaddr or the destination register after the exception. */
#define R ((volatile unsigned int*)0x80100000)
#define DONE ((volatile unsigned int*)0x801000FC)
#define SEEN ((volatile unsigned int*)0x80100200)

/* The handler keeps Cause, EPC, BadVaddr, SR and a count at SEEN[0..4], then returns
   past the faulting instruction with RFE in the jump's delay slot. */
__asm__(".set noreorder\n"
        ".globl handler\n"
        "handler:\n"
        "  mfc0 $k0, $13\n"
        "  lui  $k1, 0x8010\n"
        "  sw   $k0, 0x200($k1)\n"
        "  mfc0 $k0, $14\n"
        "  nop\n"
        "  sw   $k0, 0x204($k1)\n"
        "  mfc0 $k0, $8\n"
        "  nop\n"
        "  sw   $k0, 0x208($k1)\n"
        "  mfc0 $k0, $12\n"
        "  nop\n"
        "  sw   $k0, 0x20C($k1)\n"
        "  lw   $k0, 0x210($k1)\n"
        "  nop\n"
        "  addiu $k0, $k0, 1\n"
        "  sw   $k0, 0x210($k1)\n"
        "  mfc0 $k0, $14\n"
        "  nop\n"
        "  addiu $k0, $k0, 4\n"
        "  jr   $k0\n"
        "  rfe\n"
        ".set reorder\n");

extern void handler(void);

static void installHandler(void)
{
    volatile unsigned int* vector = (volatile unsigned int*)0x80000080;
    unsigned int h = (unsigned int)handler;
    vector[0] = 0x3C1A0000u | (h >> 16);    /* lui k0, hi */
    vector[1] = 0x375A0000u | (h & 0xFFFF); /* ori k0, k0, lo */
    vector[2] = 0x03400008u;                /* jr k0 */
    vector[3] = 0;
}

static void keep(int n, unsigned int at, unsigned int value)
{
    R[4 * n + 0] = SEEN[0];
    R[4 * n + 1] = SEEN[1];
    R[4 * n + 2] = at;
    R[4 * n + 3] = value;
}

static volatile unsigned int cell[2] = {0x11111111u, 0x22222222u};

int main(void)
{
    unsigned int at, out, a, b;
    unsigned int base = (unsigned int)cell;

    SEEN[4] = 0;
    installHandler();

    /* 0: ADD overflow leaves the destination alone. */
    a = 0x7FFFFFFFu;
    b = 1;
    __asm__ volatile(".set noreorder\n li %1, 0x55\n la %0, 1f\n 1: add %1, %2, %3\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     : "r"(a), "r"(b));
    keep(0, at, out);

    /* 1: ADDI overflow downwards. */
    a = 0x80000000u;
    __asm__ volatile(".set noreorder\n li %1, 0x66\n la %0, 1f\n 1: addi %1, %2, -1\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     : "r"(a));
    keep(1, at, out);

    /* 2: SUB overflow. */
    a = 0x80000000u;
    b = 1;
    __asm__ volatile(".set noreorder\n li %1, 0x77\n la %0, 1f\n 1: sub %1, %2, %3\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     : "r"(a), "r"(b));
    keep(2, at, out);

    /* 3: ADDU wraps without an exception. */
    a = 0x7FFFFFFFu;
    b = 1;
    __asm__ volatile("addu %0, %1, %2" : "=r"(out) : "r"(a), "r"(b));
    R[12] = out;
    R[13] = SEEN[4];

    /* 4: LW from an odd address. */
    __asm__ volatile(".set noreorder\n li %1, 0x88\n la %0, 1f\n 1: lw %1, 1(%2)\n nop\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     : "r"(base));
    keep(4, at, SEEN[2]);
    R[43] = out;

    /* 5: LH from an odd address. */
    __asm__ volatile(".set noreorder\n la %0, 1f\n 1: lh %1, 3(%2)\n nop\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     : "r"(base));
    keep(5, at, SEEN[2]);

    /* 6: SW to an unaligned address stores nothing. */
    __asm__ volatile(".set noreorder\n la %0, 1f\n 1: sw %0, 2(%1)\n .set reorder\n"
                     : "=&r"(at)
                     : "r"(base)
                     : "memory");
    keep(6, at, SEEN[2]);
    R[42] = cell[0];

    /* 7: SH to an odd address. */
    __asm__ volatile(".set noreorder\n la %0, 1f\n 1: sh %0, 5(%1)\n .set reorder\n"
                     : "=&r"(at)
                     : "r"(base)
                     : "memory");
    keep(7, at, SEEN[2]);

    /* 8: SYSCALL with interrupts on: the handler sees them pushed, RFE brings them back. */
    __asm__ volatile(".set noreorder\n"
                     " mfc0 $t0, $12\n nop\n ori $t0, $t0, 1\n mtc0 $t0, $12\n"
                     " li $a0, 0x10\n la %0, 1f\n 1: syscall\n"
                     " mfc0 %1, $12\n nop\n .set reorder\n"
                     : "=&r"(at), "=&r"(out)
                     :
                     : "t0", "a0");
    keep(8, at, out & 0x3F);
    R[41] = SEEN[3] & 0x3F;

    /* 9: BREAK. */
    __asm__ volatile(".set noreorder\n la %0, 1f\n 1: break 0x3FF\n .set reorder\n" : "=&r"(at));
    keep(9, at, 0);

    R[40] = SEEN[4];
    *DONE = 0x600DF00Du;
    for (;;)
        ;
    return 0;
}
