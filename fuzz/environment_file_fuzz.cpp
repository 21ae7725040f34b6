// A stage folder's environment.txt, and the file written back from what was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "world/stage/environment_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::StageEnvironment env;
    std::string reason;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!qv::parseEnvironmentText(env, "environment.txt", text, reason))
        return 0;
    qv::StageEnvironment back;
    if (!qv::parseEnvironmentText(back, "environment.txt", qv::environmentFileText(env), reason) ||
        back.hash != env.hash)
        __builtin_trap();
    return 0;
}
