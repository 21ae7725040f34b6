/* Writes a known value to RAM over and over: proves the guest tool chain. */
#define RESULT ((volatile unsigned int*)0x80100000)

int main(void)
{
    for (;;)
        *RESULT = 0x51ED5EEDu;
    return 0;
}
