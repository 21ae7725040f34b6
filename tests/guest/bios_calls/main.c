/* Calls the kernel as a title does: text, heap, strings, and a vertical-blank event
   waited on while the title's own interrupt hook counts the interrupts.
   Results: R[0..2] the heap addresses, R[3] the event handle, R[4..6] WaitEvent's
   answers, R[7] TestEvent after the waits, R[8] the interrupts the hook counted. */
#define R ((volatile unsigned int*)0x80100000)
#define DONE ((volatile unsigned int*)0x801000FC)
#define I_STAT (*(volatile unsigned int*)0x1F801070)
#define I_MASK (*(volatile unsigned int*)0x1F801074)

#include "../bios_stub.h"

BIOS_STUB(bios_printf, 0xA0, 0x3F);
BIOS_STUB(bios_malloc, 0xA0, 0x33);
BIOS_STUB(bios_free, 0xA0, 0x34);
BIOS_STUB(bios_init_heap, 0xA0, 0x39);
BIOS_STUB(bios_strcpy, 0xA0, 0x19);
BIOS_STUB(bios_memcpy, 0xA0, 0x2A);
BIOS_STUB(bios_strlen, 0xA0, 0x1B);
BIOS_STUB(bios_open_event, 0xB0, 0x08);
BIOS_STUB(bios_enable_event, 0xB0, 0x0C);
BIOS_STUB(bios_wait_event, 0xB0, 0x0A);
BIOS_STUB(bios_test_event, 0xB0, 0x0B);
BIOS_STUB(bios_hook_entry_int, 0xB0, 0x19);
BIOS_STUB(bios_return_from_exception, 0xB0, 0x17);

int bios_printf(const char* format, ...);
void* bios_malloc(unsigned int size);
void bios_free(void* block);
void bios_init_heap(void* start, unsigned int size);
char* bios_strcpy(char* to, const char* from);
void* bios_memcpy(void* to, const void* from, unsigned int n);
unsigned int bios_strlen(const char* s);
unsigned int bios_open_event(unsigned int eventClass, unsigned int spec, unsigned int mode, void* handler);
int bios_enable_event(unsigned int event);
int bios_wait_event(unsigned int event);
int bios_test_event(unsigned int event);
void bios_hook_entry_int(unsigned int* buffer);
void bios_return_from_exception(void);

static unsigned int hookBuffer[12];
static unsigned int interruptStack[256];
static volatile unsigned int interrupts;

/* Entered through the hook buffer with its own stack; acknowledges the vertical blank
   and goes back to where the interrupt came in. */
static void interruptHandler(void)
{
    ++interrupts;
    I_STAT = ~1u;
    bios_return_from_exception();
}

int main(void)
{
    char *first, *second, *again;
    unsigned int event, status;
    int i;

    bios_init_heap((void*)0x80180000, 0x10000);
    first = bios_malloc(20);
    second = bios_malloc(100);
    bios_free(first);
    again = bios_malloc(16);
    bios_strcpy(again, "hello heap");
    bios_memcpy(second, again, 11);
    R[0] = (unsigned int)first;
    R[1] = (unsigned int)second;
    R[2] = (unsigned int)again;
    bios_printf("%s %d %x\n", second, bios_strlen(second), 0xBEEF);

    hookBuffer[0] = (unsigned int)interruptHandler;
    hookBuffer[1] = (unsigned int)&interruptStack[252];
    hookBuffer[2] = hookBuffer[1];
    bios_hook_entry_int(hookBuffer);
    event = bios_open_event(0xF2000003, 2, 0x2000, 0);
    bios_enable_event(event);
    R[3] = event;
    I_MASK = 1;
    __asm__ volatile("mfc0 %0, $12\n nop\n" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n nop\n" : : "r"(status | 0x401));
    for (i = 0; i < 3; ++i)
        R[4 + i] = bios_wait_event(event);
    R[7] = bios_test_event(event);
    R[8] = interrupts;
    bios_printf("waited %d times, %d interrupts\n", 3, interrupts);
    *DONE = 0xD0E;
    for (;;)
        ;
}
