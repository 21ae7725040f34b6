#include "render/shaders/shader_log.h"

#include "render/shaders/program_blob.h"
#include "render/shaders/shader_defines.h"
#include "render/shaders/shader_sources.h"

#include <cstdio>

namespace qv {

uint32_t ShaderLog::compileFlags() const
{
    return kShaderOptimise | (strictShaders ? kShaderIeeeStrict : 0) | (shaderDebugInfo ? kShaderDebugInfo : 0);
}

std::string ShaderLog::setShaderDefines(const std::string& list)
{
    std::string lines = commonDefines(list);
    std::lock_guard lock(mutex);
    shaderDefines = lines;
    return lines;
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

std::string ShaderLog::summary(uint8_t batch, const std::string& cacheName)
{
    unsigned count = 0, failed = 0, cached = 0;
    double ms = 0;
    {
        std::lock_guard lock(mutex);
        for (const Entry& logged : programs) {
            if (!logged.row || logged.row->batch != batch)
                continue;
            ++count;
            failed += logged.ok ? 0 : 1;
            cached += logged.fromStore ? 1 : 0;
            ms += logged.ms;
        }
    }
    const char* when = batch == 0   ? "at device creation"
                       : batch == 1 ? "for the overlay"
                       : batch == 3 ? "when a model is first drawn"
                                    : "on the advanced ground's worker";
    char line[512];
    std::snprintf(line, sizeof line, "%u shaders %s: %u from %s, %u compiled here%s (%.0f ms)", count, when, cached,
                  cacheName.c_str(), count - failed - cached, failed > 0 ? ", some failed" : "", ms);
    return line;
}

CompileResult ShaderLogHandle::compile(uint8_t group, const std::string& entry, const std::string& target) const
{
    uint32_t flags = 0;
    std::string defines;
    {
        std::lock_guard lock(log->mutex);
        flags = log->compileFlags();
        defines = log->shaderDefines;
    }
    CompileResult result = compileShaderCached(*folder, buildShaderSources(group), entry, target, flags, defines);
    log->note(group, entry, target, result);
    return result;
}

bool ShaderLogHandle::compileShader(uint8_t group, const std::string& entry, const std::string& target,
                                    plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason) const
{
    const CompileResult result = compile(group, entry, target);
    if (result.ok)
        return blobFromBytes(result.code, out, reason);
    if (reason)
        *reason = "shader " + entry + ": " + result.error;
    return false;
}

std::string ShaderLogHandle::summary(uint8_t batch) const
{
    return log->summary(batch, folder->string());
}

} // namespace qv
