#pragma once
// SPIR-V checked by the system's validator (spirv-tools), as the tests of programs use it.

#include <spirv-tools/libspirv.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// The validator's first message on the SPIR-V as Vulkan 1.1 takes it; empty for a valid module.
inline std::string spirvProblem(const std::vector<uint32_t>& words)
{
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
    std::string problem;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
        if (problem.empty())
            problem = message;
    });
    if (tools.Validate(words))
        return {};
    return problem.empty() ? "invalid" : problem;
}

} // namespace qv::test
