#include "render/d3d12/pipelines/d3d12_program_compile.h"

#include "base/format_text.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"

#include <memory>

namespace qv {

std::string programKey(uint8_t group, const std::string& entry, const std::string& profile, bool dxil)
{
    return std::string(programGroupName(group)) + "/" + entry + "/" + profile + (dxil ? "/dxil" : "/dxbc");
}

uint32_t D3D12CompileSetup::dxbcFlags() const
{
    return kShaderOptimise | (settings.strict ? kShaderIeeeStrict : 0) | (settings.debugInfo ? kShaderDebugInfo : 0);
}

bool compileD3D12Program(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                         const std::string& target, bool dxil, std::vector<uint8_t>& bytecode, ProgramLog& log,
                         std::string* error)
{
    const std::string& source = buildShaderSources(group);
    CompileResult result;
    if (dxil && setup.dxc)
        result = setup.dxc->compile(setup.cacheFolder, source, entry, target, setup.settings);
    else if (dxil)
        result.error = "DXC is not loaded: no compiler was given";
    else
        result = compileShaderCached(setup.cacheFolder, source, entry, target, setup.dxbcFlags(),
                                     setup.settings.defines);
    const std::string shownTarget = dxil ? dxilProfile(target) : target;
    const char* state = result.fromStore ? "store" : result.ok ? "compiled" : "FAILED";
    std::string line = strprintf("    %-11s %-22s %s  %-8s %9.1f ms %8zu B", programGroupName(group), entry.c_str(),
                                 shownTarget.c_str(), state, result.ms, result.code.size());
    if (line.size() > 199)
        line.resize(199);
    log.push_back({std::move(line), result.fromStore, result.ms, programKey(group, entry, target, dxil),
                   programDigest(result.code)});
    if (result.ok) {
        bytecode = std::move(result.code);
        return true;
    }
    if (error)
        *error = "shader " + entry + ": " + result.error;
    return false;
}

namespace {

std::string makeNamed(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                      const std::string& target, bool dxil, D3D12Programs& programs, ProgramLog& log,
                      const D3D12Program*& out, const std::string& compileName)
{
    out = nullptr;
    std::vector<uint8_t> bytecode;
    std::string error;
    if (!compileD3D12Program(setup, group, entry, target, dxil, bytecode, log, &error))
        return "program " + compileName + ": " + error.substr(error.find(": ") + 2);
    out = programs.addProgram(std::move(bytecode), &error);
    return out ? std::string() : "program " + entry + ": " + error;
}

} // namespace

std::string makeProgram(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                        const std::string& target, bool dxil, D3D12Programs& programs, ProgramLog& log,
                        const D3D12Program*& out)
{
    return makeNamed(setup, group, entry, target, dxil, programs, log, out, entry + " (" + target + ")");
}

std::string makeSetProgram(const D3D12CompileSetup& setup, uint8_t group, const std::string& entry,
                           const std::string& target, bool dxil, D3D12Programs& programs, ProgramLog& log,
                           const D3D12Program*& out)
{
    return makeNamed(setup, group, entry, target, dxil, programs, log, out, entry);
}

bool resolveStoredProgram(const ProgramResolverState& state, const std::string& key, std::vector<uint8_t>& bytecode)
{
    const size_t a = key.find('/');
    const size_t b = a == std::string::npos ? a : key.find('/', a + 1);
    const size_t c = b == std::string::npos ? b : key.find('/', b + 1);
    if (c == std::string::npos)
        return false;
    const std::string groupName = key.substr(0, a);
    const std::string entry = key.substr(a + 1, b - a - 1);
    const std::string profile = key.substr(b + 1, c - b - 1);
    const std::string format = key.substr(c + 1);
    uint8_t group = 0;
    while (group < kProgramGroups && groupName != programGroupName(group))
        ++group;
    if (group == kProgramGroups || (format != "dxil" && format != "dxbc"))
        return false;
    const bool dxil = format == "dxil";
    if (dxil && state.dxcArguments.empty())
        return false;
    const std::string source = state.defines + buildShaderSources(group);
    const ShaderRequest request{dxil ? state.dxcArguments : state.dxbcCompiler,
                                entry,
                                dxil ? dxilProfile(profile) : profile,
                                dxil ? 0 : state.dxbcFlags,
                                source.data(),
                                source.size()};
    CompileResult result;
    if (!readShaderCacheEntry(state.cacheFolder, request, result, nullptr))
        return false;
    bytecode = std::move(result.code);
    return true;
}

std::function<bool(const std::string& key, std::vector<uint8_t>& bytecode)>
programResolver(const D3D12CompileSetup& setup)
{
    auto state = std::make_shared<ProgramResolverState>();
    state->cacheFolder = setup.cacheFolder;
    state->dxcArguments = setup.dxc && setup.dxc->loaded() ? setup.dxc->arguments(setup.settings) : std::string();
    state->dxbcCompiler = d3dCompilerVersion();
    state->dxbcFlags = setup.dxbcFlags();
    state->defines = setup.settings.defines;
    return [state](const std::string& key, std::vector<uint8_t>& bytecode) {
        return resolveStoredProgram(*state, key, bytecode);
    };
}

} // namespace qv
