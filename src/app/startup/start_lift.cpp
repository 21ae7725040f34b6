#include "app/startup/start_lift.h"

#include <cstdio>

#include "app/disc/disc_checks.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "core/title_module.h"
#include "core/title_modules.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace qv {

namespace {

// The files compared whole by their hash, as the code line mentions them.
std::string hashedNote(uint32_t hashed)
{
    if (hashed == 0)
        return {};
    return ", " + std::to_string(hashed) + " packed file" + (hashed == 1 ? "" : "s") + " whole";
}

} // namespace

bool takeLiftForDisc(rec::Runtime& runtime, const TitleModules& titles, System& machine, const std::string& imageText,
                     StartFailure& failure)
{
    const std::string serial = discSerial(machine.bootPath);
    if (!runtime.selectProgram(serial)) {
        std::printf("%s is %s, and this build has no recompiled code for it; it has %s\n", imageText.c_str(),
                    serial.c_str(), runtime.listPrograms().c_str());
        failure = {unsupportedDiscText(titles.discTitle(serial)), ""};
        return false;
    }
    const rec::LiftedProgram& program = *runtime.currentProgram();
    const rec::DiscFileReader readFile = [&machine](const std::string& path, std::vector<uint8_t>& bytes) {
        return machine.disc.readFile(path, bytes);
    };
    const int64_t start = plat::monotonicNs();
    uint32_t compared = 0;
    uint32_t hashed = 0;
    const std::string differences = rec::verifyLiftAgainstDisc(program, machine.bootPath, readFile, &compared, &hashed);
    const double ms = double(plat::monotonicNs() - start) / 1e6;
    if (!differences.empty()) {
        std::printf("%s is %s, and its code is not the code this program's was lifted from:\n%s", imageText.c_str(),
                    serial.c_str(), differences.c_str());
        const TitleModule* module = titles.titleModuleFor(serial);
        failure = {
            unsupportedVersionText(module ? module->titleName() : serial, program.release ? program.release : ""), ""};
        return false;
    }
    logStatus("code", "the disc's - the %zu image%s the lift was made from, %u lifted functions compared%s (%.1f ms)",
              program.executableCount, program.executableCount == 1 ? "" : "s", compared, hashedNote(hashed).c_str(),
              ms);
    if (!runtime.findFunction(machine.exe.entry)) {
        char text[96];
        std::snprintf(text, sizeof text, "No lifted function at the entry point 0x%08X.", machine.exe.entry);
        failure = {"The game can't start", text};
        return false;
    }
    std::printf("booting %s from recompiled code (%s's)\n", machine.bootPath.c_str(), program.name);
    return true;
}

} // namespace qv
