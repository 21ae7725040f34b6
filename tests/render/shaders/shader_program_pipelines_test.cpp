// Every program of the backend's list made into a Vulkan pipeline on lavapipe, with its
// bindings moved as the executor moves them (and still valid SPIR-V so): compute programs alone, vertex programs
// drawing into one target, pixel programs behind a vertex program of the list whose outputs
// give every input they read.
#include "render/shaders/d3d11_shader_batch.h"
#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_log.h"
#include "render/shaders/shader_sources.h"

#include "platform/gfx/shader_program.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "platform/gfx/vk/vulkan_pipelines.h"
#include "platform/spirv_problem.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace qv {
namespace {

using plat::gfx::ShaderProgram;
using plat::gfx::ShaderSignatureElement;
using plat::gfx::ShaderStage;

// Whether the vertex program's outputs give every input of the pixel program.
bool feeds(const ShaderProgram& vertex, const ShaderProgram& pixel)
{
    return std::all_of(pixel.inputs.begin(), pixel.inputs.end(), [&](const ShaderSignatureElement& in) {
        return std::any_of(vertex.outputs.begin(), vertex.outputs.end(), [&](const ShaderSignatureElement& out) {
            return out.location == in.location && out.type == in.type && out.components >= in.components;
        });
    });
}

TEST(ShaderProgramPipelineTest, EveryProgramMakesAPipeline)
{
    std::unique_ptr<plat::gfx::VulkanExecutor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanExecutor::open(executor, reason)) << reason;
    plat::gfx::VulkanPipelines& pipelines = executor->pipelines();

    test::TempFolder folder;
    const std::filesystem::path path = folder.root();
    const ShaderLogHandle handle{&path, std::make_shared<ShaderLog>()};
    std::map<std::string, ShaderProgram> programs; // by group and entry
    for (uint8_t batchCode = 0; batchCode < kShaderBatches; ++batchCode) {
        D3D11ShaderBatch batch = D3D11ShaderBatch::start(batchCode, 4, handle);
        batch.wait();
        for (const ShaderProgramSpec& spec : kShaderPrograms) {
            if (spec.batch != batchCode)
                continue;
            plat::gfx::Ref<plat::gfx::ShaderBlob> blob;
            ASSERT_TRUE(batch.program(spec.group, spec.entry, spec.target, blob, &reason)) << reason;
            ShaderProgram program;
            ASSERT_TRUE(plat::gfx::decodeShaderProgram(blob->data(), blob->size(), program, reason)) << reason;
            programs[std::string(programGroupName(spec.group)) + " " + spec.entry] = program;
        }
    }
    ASSERT_EQ(programs.size(), kShaderProgramCount);

    std::string failures;
    size_t made = 0;
    for (const auto& [name, program] : programs) {
        std::vector<uint32_t> moved;
        ASSERT_TRUE(plat::gfx::rewriteProgram(program, {}, moved, reason)) << name << ": " << reason;
        const std::string problem = test::spirvProblem(moved);
        EXPECT_EQ(problem, "") << name << " with its bindings moved";
        bool ok = false;
        if (program.stage == ShaderStage::Compute) {
            ok = pipelines.programCompute(program, reason);
        } else if (program.stage == ShaderStage::Vertex) {
            ok = pipelines.programGraphics(program, nullptr, VK_FORMAT_R16G16B16A16_SFLOAT, reason);
        } else {
            // A vertex program of the same group first, then any of the list.
            const std::string group = name.substr(0, name.find(' ') + 1);
            const ShaderProgram* vertex = nullptr;
            for (const auto& [other, candidate] : programs)
                if (candidate.stage == ShaderStage::Vertex && feeds(candidate, program) &&
                    (!vertex || other.starts_with(group)))
                    vertex = &candidate;
            reason = "no vertex program of the list gives its inputs";
            ok = vertex && pipelines.programGraphics(*vertex, &program, VK_FORMAT_R16G16B16A16_SFLOAT, reason);
        }
        if (ok)
            ++made;
        else
            failures += name + ": " + reason + "\n";
    }
    EXPECT_EQ(made, kShaderProgramCount) << failures;
}

} // namespace
} // namespace qv
