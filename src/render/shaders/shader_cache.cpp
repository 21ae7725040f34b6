#include "render/shaders/shader_cache.h"

#include "world/bake/cache_folder.h"

#include "platform/new_file.h"

#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_defines.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace qv {

namespace {

namespace fs = std::filesystem;

void putLittle(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint64_t getLittle(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

ShaderDigest codeDigest(const uint8_t* code, size_t size)
{
    ShaderDigest digest;
    digest.addBytes(code, size);
    return digest;
}

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ShaderDigest shaderRequestDigest(const ShaderRequest& request)
{
    ShaderDigest digest;
    digest.addWord(request.compiler.data(), request.compiler.size());
    digest.addWord(request.entry.data(), request.entry.size());
    digest.addWord(request.target.data(), request.target.size());
    uint8_t flags[4];
    for (int i = 0; i < 4; ++i)
        flags[i] = uint8_t(request.flags >> (8 * i));
    digest.addWord(flags, sizeof flags);
    digest.addWord(request.source, request.sourceSize);
    return digest;
}

std::string shaderCacheFile(const ShaderRequest& request, const ShaderDigest& digest)
{
    char key[40];
    std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(digest.lanes[0]),
                  static_cast<unsigned long long>(digest.lanes[1]));
    return request.entry + "-" + request.target + "-" + key + ".shader";
}

bool parseShaderCacheBytes(const std::vector<uint8_t>& bytes, const ShaderDigest& key, std::vector<uint8_t>& code)
{
    code.clear();
    if (bytes.size() <= kShaderCacheHeader || std::memcmp(bytes.data(), kShaderCacheMagic, 8) != 0 ||
        getLittle(&bytes[8]) != key.lanes[0] || getLittle(&bytes[16]) != key.lanes[1])
        return false;
    const uint64_t size = getLittle(&bytes[24]);
    if (size != bytes.size() - kShaderCacheHeader)
        return false;
    const ShaderDigest hash = codeDigest(bytes.data() + kShaderCacheHeader, size_t(size));
    if (hash.lanes[0] != getLittle(&bytes[32]) || hash.lanes[1] != getLittle(&bytes[40]))
        return false;
    code.assign(bytes.begin() + kShaderCacheHeader, bytes.end());
    return true;
}

bool readShaderCacheEntry(const fs::path& folder, const ShaderRequest& request, CompileResult& result, bool* rejected)
{
    if (rejected)
        *rejected = false;
    result.code.clear();
    if (folder.empty())
        return false;
    const ShaderDigest key = shaderRequestDigest(request);
    const fs::path path = folder / shaderCacheFile(request, key);
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error)
        return false;
    std::vector<uint8_t> bytes;
    std::ifstream file(path, std::ios::binary);
    if (file && size > kShaderCacheHeader) {
        bytes.resize(size_t(size));
        file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
        bytes.resize(size_t(file.gcount()));
    }
    // A file that shrank or grew while it was read fails the size check in the header.
    if (bytes.size() == size && parseShaderCacheBytes(bytes, key, result.code))
        return true;
    result.code.clear();
    if (rejected)
        *rejected = true;
    return false;
}

bool writeShaderCacheEntry(const fs::path& folder, const ShaderRequest& request, const uint8_t* code, size_t size)
{
    if (folder.empty())
        return false;
    std::error_code error;
    fs::create_directories(folder, error);
    const ShaderDigest key = shaderRequestDigest(request);
    const fs::path path = folder / shaderCacheFile(request, key);
    fs::path temporary = path;
    temporary += ".tmp-" + std::to_string(steadyNanoseconds());

    uint8_t header[kShaderCacheHeader];
    std::memcpy(header, kShaderCacheMagic, 8);
    putLittle(header + 8, key.lanes[0]);
    putLittle(header + 16, key.lanes[1]);
    putLittle(header + 24, size);
    const ShaderDigest hash = codeDigest(code, size);
    putLittle(header + 32, hash.lanes[0]);
    putLittle(header + 40, hash.lanes[1]);
    std::string reason;
    std::FILE* file = plat::createNewFile(temporary, reason);
    if (!file)
        return false;
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                         std::fwrite(code, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, path, error);
    if (!error)
        return true;

    CompileResult scratch;
    bool rejected = false;
    if (readShaderCacheEntry(folder, request, scratch, &rejected)) {
        fs::remove(temporary, error);
        return true;
    }
    if (rejected) {
        fs::remove(path, error);
        error.clear();
        fs::rename(temporary, path, error);
        if (!error)
            return true;
    }
    fs::remove(temporary, error);
    return false;
}

CompileResult compileShaderCached(const fs::path& folder, std::string_view source, const std::string& entry,
                                  const std::string& target, uint32_t flags, const std::string& defines)
{
    const auto start = std::chrono::steady_clock::now();
    CompileResult result;
    std::string withDefines;
    if (!defines.empty())
        withDefines = defines + std::string(source);
    const std::string_view text = defines.empty() ? source : std::string_view(withDefines);

    ShaderRequest request{d3dCompilerVersion(), entry, target, flags, text.data(), text.size()};
    if (readShaderCacheEntry(folder, request, result, &result.replaced)) {
        result.ok = true;
        result.fromStore = true;
    } else {
        std::vector<uint8_t> code;
        if (compileShaderText(text, entry, target, flags, code, result.error)) {
            result.code = std::move(code);
            result.ok = true;
            result.stored = writeShaderCacheEntry(folder, request, result.code.data(), result.code.size());
        } else if (result.error.empty()) {
            result.error = "compile failed";
        }
    }
    result.ms =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
        1e6;
    return result;
}

const fs::path& shaderCacheFolder()
{
    static const fs::path folder = cacheFolderOrNone("shader-cache", "shaders");
    return folder;
}

} // namespace qv
