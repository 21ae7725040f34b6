#include "render/d3d12/pipelines/d3d12_dxc_loader.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <system_error>

namespace qv {

namespace {

bool isFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string fileVersionText(const std::filesystem::path&)
{
    return "unknown";
}

std::string dxilProfile(std::string_view profile)
{
    if (profile.size() >= 4 && profile.substr(profile.size() - 4, 2) == "_6")
        return std::string(profile);
    return std::string(profile.substr(0, profile.find('_'))) + "_6_6";
}

DxcLoader::DxcLoader(const std::filesystem::path& folder, std::shared_ptr<const plat::gfx::ShaderCompiler> compiler)
{
    const std::filesystem::path dxc = folder / "dxcompiler.dll";
    const std::filesystem::path dxil = folder / "dxil.dll";
    if (!isFile(dxc)) {
        // glslang compiles every program here; dxcompiler.dll beside the program only asks for DXIL.
        error_ = "no dxcompiler.dll beside the program (glslang compiles the programs in its place)";
        return;
    }
    if (!isFile(dxil)) {
        error_ = "no dxil.dll beside dxcompiler.dll: its programs would be unsigned";
        return;
    }
    if (!compiler) {
        error_ = "dxcompiler.dll would not make a compiler";
        return;
    }
    compiler_ = std::move(compiler);
    identity_ = "dxcompiler " + fileVersionText(dxc) + " dxil " + fileVersionText(dxil) + " -HV 2018 -O3";
}

std::string DxcLoader::arguments(const D3D12ShaderSettings& settings) const
{
    std::string text = identity_;
    if (settings.strict)
        text += " -Gis";
    if (settings.debugInfo)
        text += " -Zi -Qembed_debug";
    return text;
}

ShaderRequest DxcLoader::makeRequest(std::string_view source, const std::string& entry, const std::string& profile,
                                     const D3D12ShaderSettings& settings) const
{
    return ShaderRequest{arguments(settings), entry, profile, 0, source.data(), source.size()};
}

CompileResult DxcLoader::compile(const std::filesystem::path& cacheFolder, std::string_view source,
                                 const std::string& entry, const std::string& target,
                                 const D3D12ShaderSettings& settings) const
{
    CompileResult result;
    const std::string text = settings.defines + std::string(source);
    D3D12Stopwatch clock;
    if (!loaded()) {
        result.error = "DXC is not loaded: " + error_;
        return result;
    }
    const std::string profile = dxilProfile(target);
    const ShaderRequest request = makeRequest(text, entry, profile, settings);
    if (readShaderCacheEntry(cacheFolder, request, result, &result.replaced)) {
        result.ok = true;
        result.fromStore = true;
    } else {
        plat::gfx::CompileRequest ask;
        ask.source = text;
        ask.entryPoint = entry;
        ask.profile = profile;
        ask.flags = settings.debugInfo ? plat::gfx::compileDebugInfo : 0;
        plat::gfx::CompiledShader compiled;
        if (compiler_->compile(ask, compiled, result.error)) {
            result.code = std::move(compiled.blob);
            result.ok = true;
            result.stored = writeShaderCacheEntry(cacheFolder, request, result.code.data(), result.code.size());
        } else if (result.error.empty()) {
            result.error = "compile failed";
        }
    }
    result.ms = clock.ms();
    return result;
}

bool DxcLoader::reflect(const std::vector<uint8_t>& bytecode, plat::gfx::ShaderProgram& program) const
{
    std::string reason;
    return loaded() && plat::gfx::decodeShaderProgram(bytecode.data(), bytecode.size(), program, reason);
}

} // namespace qv
