/* Indirect jumps as compiled code makes them: a dense switch (a jump table) and calls
   through a table of function pointers, every frame's worth of work kept in RAM.
   R[0] the running sum, R[1] the rounds, R[2] the last switch result. */
#define R ((volatile unsigned int*)0x80100000)
#define DONE ((volatile unsigned int*)0x801000FC)

static unsigned int __attribute__((noinline)) pick(unsigned int n, unsigned int x)
{
    switch (n) {
    case 0: return x + 3;
    case 1: return x ^ 0x55u;
    case 2: return x << 2;
    case 3: return x * 7u;
    case 4: return x >> 1;
    case 5: return x - 11u;
    case 6: return ~x;
    case 7: return x | 0x100u;
    default: return x;
    }
}

static unsigned int __attribute__((noinline)) twice(unsigned int x)
{
    return x * 2u;
}
static unsigned int __attribute__((noinline)) plusNine(unsigned int x)
{
    return x + 9u;
}

static unsigned int (*const steps[])(unsigned int) = {twice, plusNine};

int main(void)
{
    unsigned int sum = 1, round;
    for (round = 0; round < 4000; ++round) {
        sum = pick(round % 9, sum);
        sum = steps[round & 1](sum);
        R[0] = sum;
        R[1] = round;
        R[2] = pick(round & 7, round);
    }
    *DONE = 0x600DF00Du;
    for (;;)
        ;
    return 0;
}
