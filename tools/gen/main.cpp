// tools/gen: lifts a console executable (and its overlays) into C++ lifted functions
// and the tables of a lifted program. See docs/lifting.md.
#include <cstdio>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "function_finder.h"
#include "guest_image.h"
#include "program_writer.h"

namespace {

const char* usage = "usage: qv_gen --name NAME --exe FILE --out DIR [--serial TEXT]... [--program TEXT]\n"
                    "              [--seeds FILE]... [--indirect FILE]... [--symbols FILE]... [--exe-name TEXT]\n"
                    "              [--release TEXT]\n"
                    "              [--overlay NAME=FILE@ADDRESS]... [--overlay-region START END]\n"
                    "              [--overlay-marker ADDRESS] [--parts N]\n";

bool isIdentifier(const std::string& text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

struct Options {
    qv::gen::LiftNames names;
    std::string exe;
    std::string out;
    std::vector<std::string> seeds;
    std::vector<std::string> indirect;
    std::vector<std::string> symbols;
    std::vector<std::string> overlays;
    int parts = 2;
};

[[nodiscard]] bool parse(int argc, char** argv, Options& o, std::string& reason)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        auto add = [&](std::vector<std::string>& into) {
            std::string v;
            if (!value(v))
                return false;
            into.push_back(v);
            return true;
        };
        std::string v;
        bool ok = true;
        if (arg == "--name")
            ok = value(o.names.name);
        else if (arg == "--exe")
            ok = value(o.exe);
        else if (arg == "--out")
            ok = value(o.out);
        else if (arg == "--program")
            ok = value(o.names.programName);
        else if (arg == "--serial")
            ok = add(o.names.serials);
        else if (arg == "--seeds")
            ok = add(o.seeds);
        else if (arg == "--indirect")
            ok = add(o.indirect);
        else if (arg == "--symbols")
            ok = add(o.symbols);
        else if (arg == "--exe-name")
            ok = value(o.names.executableName);
        else if (arg == "--release")
            ok = value(o.names.release);
        else if (arg == "--overlay")
            ok = add(o.overlays);
        else if (arg == "--overlay-marker")
            ok = value(v) && qv::readWholeUint32(v, 16, o.names.overlayMarker);
        else if (arg == "--overlay-region") {
            std::string end;
            ok = value(v) && value(end) && qv::readWholeUint32(v, 16, o.names.overlayRegionStart) &&
                 qv::readWholeUint32(end, 16, o.names.overlayRegionEnd);
        } else if (arg == "--parts") {
            ok = value(v) && qv::readWholeInt32(v, 10, o.parts) && o.parts >= 1 && o.parts <= 64;
        } else {
            reason = "unknown argument " + arg;
            return false;
        }
        if (!ok) {
            reason = "the argument " + arg + " needs a valid value";
            return false;
        }
    }
    if (!isIdentifier(o.names.name) || o.exe.empty() || o.out.empty()) {
        reason = "--name (a C++ identifier), --exe and --out are needed";
        return false;
    }
    if (o.names.programName.empty())
        o.names.programName = o.names.serials.empty() ? o.names.name : o.names.serials.front();
    // A program is selected by serial: one without any could never run.
    if (o.names.serials.empty())
        o.names.serials.push_back(o.names.programName);
    if (o.names.executableName.empty()) {
        const std::size_t slash = o.exe.find_last_of("/\\");
        o.names.executableName = slash == std::string::npos ? o.exe : o.exe.substr(slash + 1);
    }
    return true;
}

[[nodiscard]] bool readInput(const Options& o, qv::gen::LiftInput& input, std::string& reason)
{
    if (!qv::gen::readConsoleExecutable(o.exe, input.main, input.entry, reason))
        return false;
    for (const std::string& spec : o.overlays) {
        const std::size_t equals = spec.find('='), at = spec.rfind('@');
        uint32_t base = 0;
        if (equals == std::string::npos || at == std::string::npos || at < equals ||
            !qv::readWholeUint32(spec.substr(at + 1), 16, base)) {
            reason = "the overlay " + spec + " is not NAME=FILE@ADDRESS";
            return false;
        }
        qv::gen::CodeSpace space;
        if (!qv::gen::readOverlay(spec.substr(equals + 1, at - equals - 1), spec.substr(0, equals), base, space,
                                  reason))
            return false;
        input.overlays.push_back(std::move(space));
    }
    for (const std::string& path : o.seeds)
        if (!qv::gen::readSeeds(path, input.seeds, reason))
            return false;
    for (const std::string& path : o.indirect)
        if (!qv::gen::readIndirectTargets(path, input.seeds, input.jumpCases, reason))
            return false;
    for (const std::string& path : o.symbols)
        if (!qv::gen::readSymbols(path, input.seeds, reason))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string reason;
    if (!parse(argc, argv, options, reason)) {
        std::fprintf(stderr, "[gen] %s\n%s", reason.c_str(), usage);
        return 2;
    }
    qv::gen::LiftInput input;
    if (!readInput(options, input, reason)) {
        std::fprintf(stderr, "[gen] %s\n", reason.c_str());
        return 1;
    }
    options.names.seedFiles = options.indirect;
    options.names.seedFiles.insert(options.names.seedFiles.end(), options.seeds.begin(), options.seeds.end());
    const qv::gen::LiftPlan plan = qv::gen::findFunctions(input);
    std::vector<std::string> warnings = plan.warnings;
    if (!qv::gen::writeProgram(options.out, options.names, input, plan, options.parts, warnings, reason)) {
        std::fprintf(stderr, "[gen] %s\n", reason.c_str());
        return 1;
    }
    std::size_t tables = 0;
    for (const qv::gen::GuestFunction& f : plan.functions)
        tables += f.jumpCases.size();
    std::printf("[gen] %s: %zu functions, %zu jump tables\n", options.names.name.c_str(), plan.functions.size(),
                tables);
    for (const std::string& w : warnings)
        std::printf("[gen] %s: %s\n", options.names.name.c_str(), w.c_str());
    return 0;
}
