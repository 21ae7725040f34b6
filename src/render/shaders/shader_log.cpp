#include "render/shaders/shader_log.h"

#include "render/shaders/cache_folder.h"
#include "render/shaders/program_blob.h"
#include "render/shaders/shader_sources.h"

namespace qv {

uint32_t ShaderLog::compileFlags() const
{
    return kShaderOptimise | (strictShaders ? kShaderIeeeStrict : 0) | (shaderDebugInfo ? kShaderDebugInfo : 0);
}

void ShaderLog::note(uint8_t group, const std::string& entry, const std::string& target, const CompileResult& result)
{
    Entry logged;
    logged.group = group;
    logged.entry = entry;
    logged.target = target;
    logged.row = findShaderProgram(group, entry.c_str(), target.c_str());
    logged.ok = result.ok;
    logged.fromStore = result.fromStore;
    logged.stored = result.stored;
    logged.replaced = result.replaced;
    logged.ms = result.ms;
    logged.codeSize = result.code.size();
    std::lock_guard lock(mutex);
    programs.push_back(std::move(logged));
}

CompileResult ShaderLogHandle::compile(uint8_t group, const std::string& entry, const std::string& target) const
{
    uint32_t flags = 0;
    {
        std::lock_guard lock(log->mutex);
        flags = log->compileFlags();
    }
    CompileResult result = compileShaderCached(*folder, buildShaderSources(group), entry, target, flags);
    log->note(group, entry, target, result);
    return result;
}

bool ShaderLogHandle::compileShader(uint8_t group, const std::string& entry, const std::string& target,
                                    plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason) const
{
    const CompileResult result = compile(group, entry, target);
    if (result.ok)
        return blobFromText(result.code, out, reason);
    if (reason)
        *reason = "shader " + entry + ": " + result.error;
    return false;
}

const ShaderLogHandle& shaderLog()
{
    static const ShaderLogHandle handle{&shaderCacheFolder(), std::make_shared<ShaderLog>()};
    return handle;
}

} // namespace qv
