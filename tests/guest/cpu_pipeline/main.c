/* Load and branch delay slots, multiply and divide results, and a timed block whose
   two marker stores let the host measure the cycles between them. */
#define R ((volatile unsigned int*)0x80100000)
#define DONE ((volatile unsigned int*)0x801000FC)
#define MARK ((volatile unsigned int*)0x80100100)

static volatile unsigned int cell = 0x1234u;

static void divide(int n, unsigned int a, unsigned int b, int isSigned)
{
    unsigned int hi, lo;
    if (isSigned)
        __asm__ volatile("div $zero, %2, %3\n mfhi %0\n mflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b));
    else
        __asm__ volatile("divu $zero, %2, %3\n mfhi %0\n mflo %1" : "=r"(hi), "=r"(lo) : "r"(a), "r"(b));
    R[n] = hi;
    R[n + 1] = lo;
}

int main(void)
{
    unsigned int x, y, z, w;
    unsigned int base = (unsigned int)&cell;

    /* 0, 1: the instruction after a load sees the old value, the next one the new. */
    __asm__ volatile(".set noreorder\n li %0, 7\n lw %0, 0(%3)\n move %1, %0\n move %2, %0\n .set reorder\n"
                     : "=&r"(x), "=&r"(y), "=&r"(z)
                     : "r"(base));
    R[0] = y;
    R[1] = z;

    /* 2, 3: a load in a branch's delay slot, read at the target and after it. */
    __asm__ volatile(".set noreorder\n li %0, 9\n beq $zero, $zero, 1f\n lw %0, 0(%3)\n li %0, 100\n"
                     "1: move %1, %0\n move %2, %0\n .set reorder\n"
                     : "=&r"(x), "=&r"(y), "=&r"(z)
                     : "r"(base));
    R[2] = y;
    R[3] = z;

    /* 4: a taken branch runs its delay slot and skips the fall-through. */
    __asm__ volatile(".set noreorder\n li %0, 0\n beq $zero, $zero, 1f\n addiu %0, %0, 1\n addiu %0, %0, 100\n"
                     "1: addiu %0, %0, 10\n .set reorder\n"
                     : "=&r"(x));
    R[4] = x;

    /* 5: a branch not taken runs its delay slot and the fall-through. */
    __asm__ volatile(".set noreorder\n li %0, 0\n bne $zero, $zero, 1f\n addiu %0, %0, 1\n addiu %0, %0, 100\n"
                     "1: addiu %0, %0, 10\n .set reorder\n"
                     : "=&r"(x));
    R[5] = x;

    /* 6, 7: a linking branch not taken still writes ra, with the address past its slot. */
    __asm__ volatile(".set noreorder\n li $ra, 0\n bltzal $zero, 1f\n nop\n 1: move %0, $ra\n la %1, 1b\n"
                     " .set reorder\n"
                     : "=&r"(x), "=&r"(y)
                     :
                     : "ra");
    R[6] = x;
    R[7] = y;

    /* 8: a jump-and-link's slot runs before the callee; the callee returns past it. */
    __asm__ volatile(".set noreorder\n li %0, 0\n bal 1f\n addiu %0, %0, 1\n b 2f\n addiu %0, %0, 1000\n"
                     "1: jr $ra\n addiu %0, %0, 10\n 2: .set reorder\n"
                     : "=&r"(x)
                     :
                     : "ra");
    R[8] = x;

    /* 10..13: 64-bit products. */
    x = 0xFFFFFFFEu;
    y = 3;
    __asm__ volatile("mult %2, %3\n mfhi %0\n mflo %1" : "=r"(z), "=r"(w) : "r"(x), "r"(y));
    R[10] = z;
    R[11] = w;
    __asm__ volatile("multu %2, %3\n mfhi %0\n mflo %1" : "=r"(z), "=r"(w) : "r"(x), "r"(y));
    R[12] = z;
    R[13] = w;

    /* 14..23: quotients and remainders, with the division by zero and overflow cases. */
    divide(14, (unsigned int)-7, 2, 1);
    divide(16, 0x80000000u, 0xFFFFFFFFu, 1);
    divide(18, (unsigned int)-5, 0, 1);
    divide(20, 5, 0, 1);
    divide(22, 0xFFFFFFFFu, 0, 0);

    /* The timed block: the host counts the cycles from one marker store to the next. */
    x = 6;
    y = 7;
    __asm__ volatile(".set noreorder\n"
                     " sw $zero, 0(%2)\n"
                     " mult %0, %1\n mflo %0\n"
                     " div $zero, %0, %1\n mflo %1\n"
                     " lw $zero, 0(%2)\n nop\n"
                     " sw $zero, 0(%2)\n"
                     " .set reorder\n"
                     : "+r"(x), "+r"(y)
                     : "r"(MARK)
                     : "memory");
    R[24] = x;
    R[25] = y;

    *DONE = 0x600DF00Du;
    for (;;)
        ;
    return 0;
}
