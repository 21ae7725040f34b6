#include "console/spu_envelope.h"

#include <algorithm>

namespace qv {

void shapeStepper(SpuStepper& stepper, bool holdAtTop)
{
    const uint32_t shift = stepper.rate >> 2;
    stepper.increment = 0x8000;
    if (stepper.rate < 44) {
        stepper.step <<= (11 - shift);
    } else if (stepper.rate >= 48) {
        stepper.increment = 0x8000u >> (shift - 11);
        if (stepper.increment == 0 && !(holdAtTop && stepper.rate == 127))
            stepper.increment = 1;
    }
    stepper.active = stepper.increment != 0;
}

void writeVolume(SpuVolume& volume, uint16_t value)
{
    volume.value = value;
    if (!(value & 0x8000)) {
        volume.sweep.active = false;
        volume.level = int16_t(uint16_t(value << 1));
        return;
    }
    startSweep(volume.sweep, value & 0x7F, value & 0x2000, value & 0x4000, value & 0x1000);
}

void startSweep(SpuStepper& stepper, uint32_t rate, bool decreasing, bool exponential, bool negativePhase)
{
    stepper.rate = rate;
    stepper.decreasing = decreasing;
    stepper.exponential = exponential;
    stepper.negative = negativePhase && !(decreasing && exponential);
    const bool down = decreasing != negativePhase || (decreasing && exponential);
    stepper.step = down ? -8 + int32_t(rate & 3) : 7 - int32_t(rate & 3);
    stepper.count = 0;
    shapeStepper(stepper, true);
}

bool stepLevel(SpuStepper& stepper, int16_t& level)
{
    uint32_t inc = stepper.increment;
    int32_t st = stepper.step;
    if (stepper.exponential) {
        if (stepper.decreasing) {
            st = int32_t((int64_t(st) * level) >> 15);
        } else if (level >= 0x6000) {
            if (stepper.rate < 40) {
                st >>= 2;
            } else if (stepper.rate < 44) {
                st >>= 1;
                inc >>= 1;
            } else {
                inc >>= 2;
            }
        }
    }
    stepper.count += int32_t(inc);
    if (!(stepper.count & 0x8000))
        return true;
    stepper.count = 0;
    const int32_t v = level + st;
    if (!stepper.decreasing) {
        level = int16_t(std::clamp(v, -32768, 32767));
        return level != (st >= 0 ? 32767 : -32768);
    }
    if (stepper.negative) {
        level = int16_t(std::clamp(v, -32768, 0));
        return level < 0;
    }
    level = int16_t(std::clamp(v, 0, 32767));
    return level > 0;
}

} // namespace qv
