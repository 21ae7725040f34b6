#pragma once
// The DXIL compiler of the Direct3D 12 backend: dxcompiler.dll with dxil.dll, both taken
// from the program's own folder, or nothing. Where the two are found, the HLSL compiler
// of the platform layer compiles in DXC's place, with DXC's profiles (shader model 6.6 at
// least) and arguments. Every compile first asks the shader cache, keyed by the compiler's
// identity and arguments, the entry, the profile and the source, so a change of any of
// them misses the store. Safe to compile from several threads at once.

#include "platform/gfx/shader_compiler.h"
#include "render/shaders/shader_cache.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// How every program of a run is compiled: IEEE-strict, with debug information, and the
// define lines put in front of its source.
struct D3D12ShaderSettings {
    bool strict = false;
    bool debugInfo = false;
    std::string defines;
};

// A file's version as "a.b.c.d", or "unknown" without a version resource (a file of this
// system's own platform carries none).
std::string fileVersionText(const std::filesystem::path& file);

// The profile DXC compiles with: one of shader model 6 stays ("ps_6_9"), any other keeps
// its stage and becomes "_6_6" ("vs_5_0" → vs_6_6, "cs" → cs_6_6).
std::string dxilProfile(std::string_view profile);

class DxcLoader {
public:
    // Looks for the two files in the folder; `compiler` compiles where they are found.
    DxcLoader(const std::filesystem::path& folder, std::shared_ptr<const plat::gfx::ShaderCompiler> compiler);

    bool loaded() const { return compiler_ != nullptr; }
    // Why not loaded: "no dxcompiler.dll beside the program", "no dxil.dll beside
    // dxcompiler.dll: its programs would be unsigned" or "dxcompiler.dll would not make a
    // compiler"; empty when loaded.
    const std::string& error() const { return error_; }
    // "dxcompiler V dxil V -HV 2018 -O3", then " -Gis" when strict and " -Zi -Qembed_debug"
    // with debug information.
    std::string arguments(const D3D12ShaderSettings& settings) const;
    // The cache's request for a program, as the compile makes it (the profile already in
    // its DXIL form).
    ShaderRequest makeRequest(std::string_view source, const std::string& entry, const std::string& profile,
                              const D3D12ShaderSettings& settings) const;
    // Compiles through the cache; the error is "DXC is not loaded: " and the reason when
    // it is not, the compiler's text, or "compile failed".
    CompileResult compile(const std::filesystem::path& cacheFolder, std::string_view source, const std::string& entry,
                          const std::string& target, const D3D12ShaderSettings& settings) const;
    // Reads a DXIL program's bindings as DXC's reflection gives them; false when DXC is not
    // loaded or the bytecode does not reflect.
    [[nodiscard]] bool reflect(const std::vector<uint8_t>& bytecode, plat::gfx::ShaderProgram& program) const;

private:
    std::shared_ptr<const plat::gfx::ShaderCompiler> compiler_;
    std::string identity_;
    std::string error_;
};

} // namespace qv
