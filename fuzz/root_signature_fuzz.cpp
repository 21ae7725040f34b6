// Serialised root signatures, as CreateRootSignature takes them from the caller.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/d3d12_root_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::plat::gfx::D3d12RootLayout layout;
    std::string reason;
    if (!layout.read(data, size, reason))
        return 0;
    // Whatever reads must write back to the very bytes it was read from.
    std::vector<uint8_t> again;
    if (!qv::plat::gfx::serializeRootSignature(layout.desc(), again, reason) ||
        again != std::vector<uint8_t>(data, data + size))
        std::abort();
    return 0;
}
