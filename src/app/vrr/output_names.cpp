#include "app/vrr/output_names.h"

#include "platform/os.h"

#include <cstdio>

namespace qv {

OutputNames OutputNames::ofProgram()
{
    std::filesystem::path program;
    std::string reason;
    if (!plat::programPath(program, reason) || program.empty())
        return {};
    return OutputNames(program.parent_path());
}

std::string OutputNames::inFolder(const std::string& name) const
{
    return folder_.empty() ? name : (folder_ / name).string();
}

std::string OutputNames::screenshot(uint64_t frame) const
{
    char name[64];
    std::snprintf(name, sizeof name, "rshot_f%06llu.bmp", static_cast<unsigned long long>(frame));
    return inFolder(name);
}

std::string OutputNames::gpuTrace(uint64_t frame) const
{
    char name[64];
    std::snprintf(name, sizeof name, "gputrace_rec_f%06llu.psxgpu", static_cast<unsigned long long>(frame));
    return inFolder(name);
}

std::string OutputNames::unresolvedTargets() const
{
    return inFolder("unresolved.txt");
}

std::filesystem::path OutputNames::exeCopies() const
{
    return folder_ / "input" / "exe";
}

} // namespace qv
