#pragma once

#include "render/shaders/shader_digest.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Everything that decides a compiler's output, which the program's key is made of.
struct ShaderRequest {
    std::string compiler;
    std::string entry;
    std::string target;
    uint32_t flags = 0;
    const char* source = nullptr;
    size_t sourceSize = 0;
};

// The compile flags the callers pass, numbered as the Direct3D compiler numbers them.
constexpr uint32_t kShaderOptimise = 0x8000;
constexpr uint32_t kShaderIeeeStrict = 0x2000;
constexpr uint32_t kShaderDebugInfo = 0x1;

struct CompileResult {
    std::vector<uint8_t> code;
    std::string error;
    double ms = 0;
    bool ok = false;
    bool fromStore = false; // read from the cache
    bool stored = false;    // compiled by this call and a sound file for its key is in the cache
    bool replaced = false;  // a file for the key was there but rejected as unsound
};

constexpr char kShaderCacheMagic[8] = {'Q', 'V', 'S', 'H', 'A', 'D', 'E', '2'};
constexpr size_t kShaderCacheHeader = 48;

ShaderDigest shaderRequestDigest(const ShaderRequest& request);
// The cache file's name: entry-target-<32 hexadecimal digits>.shader.
std::string shaderCacheFile(const ShaderRequest& request, const ShaderDigest& digest);

// True when a sound file for the request was read into result.code. `rejected` tells a file
// that was there but unsound from one that was missing.
bool readShaderCacheEntry(const std::filesystem::path& folder, const ShaderRequest& request, CompileResult& result,
                          bool* rejected);
// Checks a cache file's bytes against the key; true and the code in `code` when sound.
bool parseShaderCacheBytes(const std::vector<uint8_t>& bytes, const ShaderDigest& key, std::vector<uint8_t>& code);
// True when a sound file for the key is in the cache afterwards, written here or by another
// writer that got there first.
bool writeShaderCacheEntry(const std::filesystem::path& folder, const ShaderRequest& request, const uint8_t* code,
                           size_t size);

// Compiles the source with the define lines in front, through the cache.
CompileResult compileShaderCached(const std::filesystem::path& folder, std::string_view source,
                                  const std::string& entry, const std::string& target, uint32_t flags,
                                  const std::string& defines = {});

// The shader cache's folder, worked out once per run; empty when the run keeps no cache, and
// then nothing is read from it or written to it.
const std::filesystem::path& shaderCacheFolder();

} // namespace qv
