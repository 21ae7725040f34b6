#include "app/input/input_recorder.h"

#include "base/hash64.h"
#include "console/system.h"

namespace qv {

uint64_t machineFingerprint(const System* machine)
{
    if (!machine)
        return 0;
    const uint64_t ram = hash64(machine->bus.ram.data(), machine->bus.ram.size(), 0);
    const uint64_t scratch = hash64(machine->bus.scratchpad.data(), machine->bus.scratchpad.size(), ram);
    return hash64(machine->gpu.vram.data(), size_t(Vram::pixelCount) * sizeof(uint16_t), scratch);
}

} // namespace qv
