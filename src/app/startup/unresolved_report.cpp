#include "app/startup/unresolved_report.h"

#include "app/settings/bounded_format.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"

#include <cinttypes>
#include <cstdio>

namespace qv {

std::string seedFilesText(const rec::LiftedProgram* program)
{
    if (!program || !program->seedFiles || program->seedFileCount == 0)
        return "a seed file the title's recomp.txt names (its `seeds` line)";
    std::string text;
    const size_t count = program->seedFileCount;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += i + 1 == count ? " or " : ", ";
        text += program->seedFiles[i];
    }
    return text;
}

void unresolvedReport(const rec::UnresolvedTarget* entries, uint32_t count, const rec::LiftedProgram* program,
                      std::string& out)
{
    if (count == 0) {
        out += "no unresolved dispatch targets: every indirect jump this run found a lifted body\n";
        return;
    }
    appendBounded(out, "%u unresolved dispatch target%s (each one is a feature that did nothing):\n", count,
                  count == 1 ? "" : "s");
    for (uint32_t i = 0; i < count; ++i) {
        const rec::UnresolvedTarget& entry = entries[i];
        appendBounded(out, "  %08X   jumped from %08X   %" PRIu64 " time%s\n", entry.target, entry.source, entry.count,
                      entry.count == 1 ? "" : "s");
    }
    const std::string hint = "  seed them in " + seedFilesText(program) + ", run tools/gen and rebuild\n";
    out += hint.size() > reportPieceLimit ? hint.substr(0, reportPieceLimit) : hint;
}

void unresolvedReport(const rec::Runtime& runtime, std::string& out)
{
    uint32_t count = 0;
    const rec::UnresolvedTarget* entries = runtime.unresolvedTargets(count);
    unresolvedReport(entries, count, runtime.currentProgram(), out);
}

void writeUnresolvedFile(const rec::UnresolvedTarget* entries, uint32_t count, const std::string& path)
{
    if (count == 0)
        return;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    // The file's lines end in CR LF, as the tools that read it expect.
    for (uint32_t i = 0; i < count; ++i)
        std::fprintf(file, "%08X\r\n", entries[i].target);
    std::fclose(file);
    std::printf("wrote %s\n", path.c_str());
}

void writeUnresolvedFile(const rec::Runtime& runtime, const std::string& path)
{
    uint32_t count = 0;
    const rec::UnresolvedTarget* entries = runtime.unresolvedTargets(count);
    writeUnresolvedFile(entries, count, path);
}

} // namespace qv
