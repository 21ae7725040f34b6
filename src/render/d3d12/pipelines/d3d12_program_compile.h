#pragma once
// The backend's compile front: one program of a group compiled as DXIL (through the DXC
// loader) or DXBC (through the Direct3D HLSL compiler), both through the shader cache,
// with a line and an entry in the program log for every compile; registering it with the
// program list; and finding a compiled program again in the store by its name alone, as
// the pipeline warm-up does on its worker threads.

#include "render/d3d12/pipelines/d3d12_dxc_loader.h"
#include "render/d3d12/pipelines/d3d12_program.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class D3D12Programs;

struct ProgramLogEntry {
    std::string line;
    bool fromStore = false;
    double ms = 0;
    std::string name; // programKey
    ProgramDigest digest;
};
using ProgramLog = std::vector<ProgramLogEntry>;

// A program's name: group, entry, profile as given, then "dxil" or "dxbc", joined by "/"
// (vrs/csVrsStep/cs_5_0/dxil).
std::string programKey(uint8_t group, const std::string& entry, const std::string& profile, bool dxil);

// What every compile of a run is made with.
struct D3D12CompileSetup {
    std::filesystem::path cacheFolder;
    D3D12ShaderSettings settings;
    const DxcLoader* dxc = nullptr;
    // The flags a DXBC compile passes: optimised, plus strict and debug information.
    uint32_t dxbcFlags() const;
};

// One program into the log. False, with "shader <entry>: " and the compiler's words.
[[nodiscard]] bool compileD3D12Program(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                                       const std::string& target, bool dxil, std::vector<uint8_t>& bytecode,
                                       ProgramLog& log, std::string* error);

// Compiles and registers one program. Empty on success, else the failure: "program
// <entry> (<profile>): " and the compiler's words, or "program <entry>: " and why the
// program list refused it.
std::string makeProgram(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                        const std::string& target, bool dxil, D3D12Programs& programs, ProgramLog& log,
                        const D3D12Program*& out);
// The same for the fixed sets, whose compile failures read "program <entry>: " and the
// compiler's words.
std::string makeSetProgram(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                           const std::string& target, bool dxil, D3D12Programs& programs, ProgramLog& log,
                           const D3D12Program*& out);

// What the store lookup needs to build each request exactly as the compile did.
struct ProgramResolverState {
    std::filesystem::path cacheFolder;
    std::string dxcArguments; // empty when DXC is not loaded
    std::string dxbcCompiler;
    uint32_t dxbcFlags = 0;
    std::string defines;
};

// The bytecode stored under a program's name; false for a name it cannot read, a group
// it does not know, DXIL without DXC, or a program the store does not hold. Compiles
// nothing.
[[nodiscard]] bool resolveStoredProgram(const ProgramResolverState& state, const std::string& key,
                                        std::vector<uint8_t>& bytecode);

// The warm-up's store lookup: a program's bytecode by its name, over the context the run's
// compiles are made with (DXC's arguments only while DXC is loaded, the DXBC compiler and
// flags, the defines).
std::function<bool(const std::string& key, std::vector<uint8_t>& bytecode)>
programResolver(const D3D12CompileSetup& setup);

} // namespace qv
