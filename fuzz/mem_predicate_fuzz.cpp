// Memory conditions: parsed, then tested on a RAM whose words point into itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mem_predicate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::vector<uint8_t> ram = [] {
        std::vector<uint8_t> bytes(2 << 20);
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const uint32_t word = 0x80000000u | uint32_t((i * 7919) & 0x1FFFFC);
            for (int b = 0; b < 4; ++b)
                bytes[i + b] = uint8_t(word >> (8 * b));
        }
        return bytes;
    }();
    qv::MemPredicate predicate;
    std::string reason;
    if (predicate.parse(std::string(reinterpret_cast<const char*>(data), size), reason))
        (void)predicate.holds(ram.data());
    return 0;
}
