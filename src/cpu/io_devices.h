#pragma once

#include <cstdint>

namespace qv {

// Whoever answers the device window of the bus: the console, which knows the devices the
// CPU cannot. The bus calls it directly, without a wrapper, since polling a status
// register is much of what a title does.
class IoDevices {
public:
    virtual uint32_t readDevice(uint32_t address, uint32_t size) = 0;
    virtual void writeDevice(uint32_t address, uint32_t value, uint32_t size) = 0;
    // Whether writing the byte would change nothing any device shows or does, so that a
    // loop repeating the write repeats itself.
    virtual bool byteWriteChangesNothing(uint32_t, uint32_t) const { return false; }

    // Device reads that change what a later read sees or that follow a running clock (data
    // ports, the counters, the sound unit); a guest loop that made none can be repeated
    // without running it.
    uint64_t effectReads = 0;

protected:
    ~IoDevices() = default;
};

} // namespace qv
