#include "app/startup/crash_report.h"

#include "platform/crash_handler.h"
#include "platform/crash_text.h"
#include "platform/os.h"

#include <cstdio>
#include <filesystem>

namespace qv {

namespace {

constexpr int maxPrintedFrames = 40;

const char* accessWord(int access)
{
    switch (access) {
    case plat::CrashInfo::reading: return "reading";
    case plat::CrashInfo::writing: return "writing";
    default: return "executing";
    }
}

} // namespace

bool installCrashReport(std::string& reason)
{
    return plat::installCrashHandler(crashFilter, reason);
}

void crashFilter(const plat::CrashInfo& crash)
{
    plat::CrashText line;
    line.add("\n[crash] ").add(crash.signalName).add(" at ");
    plat::describeCodeAddress(crash.codeAddress, line);
    line.add(" on thread ").decimal(crash.thread);
    if (crash.access != plat::CrashInfo::noAccess)
        line.add(", ").add(accessWord(crash.access)).add(" ").hex(crash.dataAddress, 16);
    line.add("\n[crash] the stack (addr2line -e <program> names each rva):\n");
    plat::writeCrashText(line);
    printCrashStack(crash.frames, crash.frameCount);
}

void printCrashStack(const std::uintptr_t* frames, int count)
{
    for (int i = 0; i < count && i < maxPrintedFrames && frames[i] != 0; ++i) {
        plat::CrashText line;
        line.add("[crash]   ").decimal(std::uint64_t(i), 2).add(" ");
        plat::describeCodeAddress(frames[i], line);
        line.add("\n");
        plat::writeCrashText(line);
    }
}

FatalText fatalText(const std::string& message, const std::string& programFile)
{
    const std::filesystem::path file = std::filesystem::path(programFile).filename();
    const std::string stem = file.stem().string();
    return {stem,
            message + "\n\nThis is also written in " + stem + ".log, in the same folder as " + file.string() + "."};
}

int showFatal(const std::string& message, const FatalBox& box)
{
    std::printf("%s\n", message.c_str());
    std::filesystem::path program;
    std::string reason;
    if (box && plat::programPath(program, reason)) {
        const FatalText shown = fatalText(message, program.string());
        box(shown.caption, shown.text);
    }
    return 1;
}

} // namespace qv
