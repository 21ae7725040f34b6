#include "render/shaders/shader_programs_report.h"

#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_defines.h"
#include "render/shaders/shader_sources.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

// Appends one formatted line, cut at 319 characters.
void appendLine(std::string& text, const char* format, ...)
{
    char buffer[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
}

const char* flagsNote(bool strict, bool debugInfo)
{
    if (strict && debugInfo)
        return " (IEEE-strict: renderer.strict_shaders, for comparisons; with debug info: "
               "renderer.shader_debug_info)";
    if (strict)
        return " (IEEE-strict: renderer.strict_shaders, for comparisons)";
    if (debugInfo)
        return " (with debug info: renderer.shader_debug_info, for profiling)";
    return "";
}

const char* entryState(const ShaderLog::Entry& entry)
{
    if (!entry.ok)
        return "FAILED";
    if (entry.fromStore)
        return "store";
    return entry.replaced ? "replaced" : "compiled";
}

size_t batchRows(uint8_t batch)
{
    return size_t(std::count_if(kShaderPrograms.begin(), kShaderPrograms.end(),
                                [batch](const ShaderProgramSpec& spec) { return spec.batch == batch; }));
}

void appendBatchLine(std::string& text, const ShaderLog& log, uint8_t batch)
{
    // A program made again (a second device, a second holder of the same pass) is one of the
    // batch's programs still: each row counts once, as its latest compile left it.
    std::vector<const ShaderLog::Entry*> latest;
    double ms = 0;
    for (const ShaderLog::Entry& entry : log.programs) {
        if (!entry.row || entry.row->batch != batch)
            continue;
        ms += entry.ms;
        const auto same = std::find_if(latest.begin(), latest.end(),
                                       [&entry](const ShaderLog::Entry* kept) { return kept->row == entry.row; });
        if (same == latest.end())
            latest.push_back(&entry);
        else
            *same = &entry;
    }
    const auto asked = unsigned(latest.size());
    unsigned failed = 0, fromStore = 0, compiled = 0, notStored = 0, replaced = 0;
    for (const ShaderLog::Entry* entry : latest) {
        if (!entry->ok) {
            ++failed;
        } else if (entry->fromStore) {
            ++fromStore;
        } else {
            ++compiled;
            notStored += entry->stored ? 0 : 1;
        }
        replaced += entry->replaced ? 1 : 0;
    }
    char replacedText[80] = "";
    if (replaced != 0)
        std::snprintf(replacedText, sizeof replacedText, " (%u replacing a file the store rejected)", replaced);
    appendLine(text,
               "  %s: %u of its %zu programs asked for - %u from the store, %u compiled here%s%s, %u failed; "
               "%.1f ms in all\n",
               shaderBatchLabel(batch), asked, batchRows(batch), fromStore, compiled, replacedText,
               notStored != 0 ? " (some could not be stored)" : "", failed, ms);
    if (batch != 2 || !log.workerStarted)
        return;
    if (log.workerReady) {
        appendLine(text, "    on %u worker threads, ready %.1f ms after it started\n", log.workerThreads,
                   log.workerReadyMs);
    } else {
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        appendLine(text, "    on %u worker threads, still compiling: %u of %zu done, %.1f s so far\n",
                   log.workerThreads, asked, log.workerPrograms, double(now - log.workerStartNs) / 1e9);
    }
}

} // namespace

std::string shaderProgramsStatus(const ShaderLogHandle& handle)
{
    ShaderLog& log = *handle.log;
    std::lock_guard lock(log.mutex);
    std::string text;
    appendLine(text, "shaders: %s, flags 0x%X%s; store %s\n", d3dCompilerVersion().c_str(), log.compileFlags(),
               flagsNote(log.strictShaders, log.shaderDebugInfo), handle.folder->string().c_str());
    std::string defines = log.shaderDefines;
    if (!defines.empty()) {
        std::replace(defines.begin(), defines.end(), '\n', ';');
        text += "  renderer.shader_defines, for experiments - every program compiled after: " + defines + "\n";
    }
    for (uint8_t batch = 0; batch < kShaderBatches; ++batch)
        appendBatchLine(text, log, batch);

    const auto unlisted = unsigned(std::count_if(log.programs.begin(), log.programs.end(),
                                                 [](const ShaderLog::Entry& entry) { return entry.row == nullptr; }));
    appendLine(text,
               "  %u compiled that the build's list does not name (render/shaders/d3d11_shader_programs, "
               "kShaderPrograms)%s\n",
               unlisted, unlisted != 0 ? ":" : "");
    for (const ShaderLog::Entry& entry : log.programs) {
        if (!entry.row)
            text += std::string("    ") + programGroupName(entry.group) + " " + entry.entry + " " + entry.target + "\n";
    }

    text += "  each program, slowest first:\n";
    std::vector<const ShaderLog::Entry*> order;
    for (const ShaderLog::Entry& entry : log.programs)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const ShaderLog::Entry* a, const ShaderLog::Entry* b) { return a->ms > b->ms; });
    for (const ShaderLog::Entry* entry : order) {
        appendLine(text, "    %-11s %-22s %s  %-8s %9.1f ms %8zu B\n", programGroupName(entry->group),
                   entry->entry.c_str(), entry->target.c_str(), entryState(*entry), entry->ms, entry->codeSize);
    }
    return text;
}

} // namespace qv
