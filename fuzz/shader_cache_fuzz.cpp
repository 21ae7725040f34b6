// Shader cache files as the per-user cache holds them, and the common defines list of the
// settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/shaders/shader_cache.h"
#include "render/shaders/shader_defines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    // The key the file claims, so that the checks after the key are reached too.
    qv::ShaderDigest key;
    for (size_t i = 0; i < 16 && 8 + i < size; ++i)
        key.lanes[i / 8] = (i % 8 == 0 ? 0 : key.lanes[i / 8]) | uint64_t(data[8 + i]) << (8 * (i % 8));
    std::vector<uint8_t> code;
    (void)qv::parseShaderCacheBytes(bytes, key, code);
    (void)qv::commonDefines(std::string(bytes.begin(), bytes.end()));
    return 0;
}
