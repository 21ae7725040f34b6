/* The pad on port 1, read through the controller serial port: select, address byte,
   poll command, then the two button bytes, and the four stick bytes when the pad says it
   is analog, each answer waited for a bounded time. */
#include "demo.h"

#define SIO_DATA IO8(0x1F801040)
#define SIO_STAT IO32(0x1F801044)
#define SIO_MODE IO16(0x1F801048)
#define SIO_CTRL IO16(0x1F80104A)
#define SIO_BAUD IO16(0x1F80104E)
#define ANALOG_ID 0x7

static unsigned char leftStickX = 0x80;

static int exchange(unsigned char sent, unsigned char* answer)
{
    int wait;
    SIO_DATA = sent;
    for (wait = 0; wait < 400; ++wait) {
        if (SIO_STAT & 2) {
            *answer = SIO_DATA;
            return 1;
        }
    }
    return 0;
}

unsigned int padRead(int* answered)
{
    unsigned char id = 0, mark = 0, low = 0xFF, high = 0xFF, ignored, sticks[4] = {0x80, 0x80, 0x80, 0x80};
    int ok, i;
    SIO_MODE = 0x000D;
    SIO_BAUD = 0x0088;
    SIO_CTRL = 0x1003;
    ok = exchange(0x01, &ignored) && exchange(0x42, &id) && exchange(0x00, &mark) && exchange(0x00, &low) &&
         exchange(0x00, &high);
    if (ok && id >> 4 == ANALOG_ID)
        for (i = 0; i < 4 && ok; ++i)
            ok = exchange(0x00, &sticks[i]);
    SIO_CTRL = 0;
    leftStickX = sticks[2];
    *answered = ok && mark == 0x5A;
    if (!*answered)
        return 0;
    return (unsigned int)(unsigned short)~(low | high << 8);
}

unsigned int padStickX(void)
{
    return leftStickX;
}
