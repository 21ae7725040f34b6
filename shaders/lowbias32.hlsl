// A 32-bit integer hash with a low bias (two multiply-xorshift rounds), the same as the
// host's (src/base/lowbias32.h), for seeded values that come out alike on host and device.
uint lowbias32(uint x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
