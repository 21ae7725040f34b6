#include "render/shaders/d3d11_shader_batch.h"

#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_log.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace qv {
namespace {

using plat::gfx::Ref;
using plat::gfx::ShaderBlob;

const ShaderProgramSpec& row(uint8_t group, const char* entry)
{
    for (const ShaderProgramSpec& spec : kShaderPrograms) {
        if (spec.group == group && std::strcmp(spec.entry, entry) == 0)
            return spec;
    }
    ADD_FAILURE() << entry << " is not in the list";
    return kShaderPrograms[0];
}

std::vector<uint8_t> blobBytes(const Ref<ShaderBlob>& blob)
{
    return {blob->data(), blob->data() + blob->size()};
}

// A batch made by hand over small texts, one that compiles and one that does not, worked
// through on the test's own thread.
class ShaderBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_shared<D3D11ShaderBatch::State>();
        state->folder = folder.root();
        state->log = std::make_shared<ShaderLog>();
        state->jobs.push_back({&row(0, "vs"), "float4 vs(uint id : SV_VertexID) : SV_Position { return 0; }", {}});
        state->jobs.push_back({&row(4, "ps"), "float4 ps() : SV_Target { return missing; }", {}});
    }

    test::TempFolder folder;
    std::shared_ptr<D3D11ShaderBatch::State> state;
};

TEST_F(ShaderBatchTest, LookupBeforeAndAfterTheWork)
{
    const D3D11ShaderBatch batch(state);
    Ref<ShaderBlob> out;
    std::string reason;
    EXPECT_FALSE(batch.program(0, "vs", "vs_5_0", out, &reason));
    EXPECT_EQ(reason, "the worker has not finished");
    EXPECT_FALSE(D3D11ShaderBatch().program(0, "vs", "vs_5_0", out, &reason));
    EXPECT_EQ(reason, "the worker has not finished");

    state->work();
    EXPECT_EQ(state->finished.load(), 2u);
    ASSERT_TRUE(state->jobs[0].result.ok) << state->jobs[0].result.error;
    ASSERT_FALSE(state->jobs[1].result.ok);

    struct Case {
        uint8_t group;
        const char* entry;
        const char* target;
        bool found;
        std::string reason;
    };
    const Case cases[] = {
        {0, "vs", "vs_5_0", true, ""},
        {4, "ps", "ps_5_0", false, "shader ps: " + state->jobs[1].result.error},
        {0, "vs", "ps_5_0", false, "shader vs: not in the worker's set (render/shaders/d3d11_shader_programs)"},
        {1, "vs", "vs_5_0", false, "shader vs: not in the worker's set (render/shaders/d3d11_shader_programs)"},
        {0, "psTile", "ps_5_0", false, "shader psTile: not in the worker's set (render/shaders/d3d11_shader_programs)"},
    };
    for (const Case& c : cases) {
        reason.clear();
        EXPECT_EQ(batch.program(c.group, c.entry, c.target, out, &reason), c.found) << c.entry;
        EXPECT_EQ(reason, c.reason) << c.entry;
    }
    EXPECT_EQ(batch.program(4, "ps", "ps_5_0", out, nullptr), false);

    // A found program replaces the blob held and releases it.
    ASSERT_TRUE(batch.program(0, "vs", "vs_5_0", out, &reason));
    const Ref<ShaderBlob> first = out;
    ASSERT_TRUE(batch.program(0, "vs", "vs_5_0", out, &reason));
    EXPECT_NE(out.get(), first.get());
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(blobBytes(out), state->jobs[0].result.code);
}

TEST_F(ShaderBatchTest, WorkLogsEveryProgramAndMarksTheWorkerReady)
{
    state->work();
    std::lock_guard lock(state->log->mutex);
    ASSERT_EQ(state->log->programs.size(), 2u);
    EXPECT_EQ(state->log->programs[0].entry, "vs");
    EXPECT_EQ(state->log->programs[0].row, &row(0, "vs"));
    EXPECT_TRUE(state->log->programs[0].stored);
    EXPECT_FALSE(state->log->programs[1].ok);
    EXPECT_TRUE(state->log->workerReady);
    EXPECT_GE(state->log->workerReadyMs, 0.0);
    // A worker that comes later finds nothing left.
    state->work();
    EXPECT_EQ(state->log->programs.size(), 2u);
}

TEST_F(ShaderBatchTest, EightWorkersOnThreeJobsCompileEachJobOnce)
{
    state->jobs.push_back({&row(4, "ps"), "float4 ps() : SV_Target { return 1; }", {}});
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([this] { state->work(); });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(state->finished.load(), 3u);
    // Every worker took one number past the last job on its way out.
    EXPECT_EQ(state->nextJob.load(), 3u + 8u);
    EXPECT_TRUE(state->jobs[0].result.ok);
    EXPECT_FALSE(state->jobs[1].result.ok);
    EXPECT_TRUE(state->jobs[2].result.ok);
    std::lock_guard lock(state->log->mutex);
    ASSERT_EQ(state->log->programs.size(), 3u);
    int vs = 0, ps = 0;
    for (const ShaderLog::Entry& entry : state->log->programs)
        (entry.entry == "vs" ? vs : ps) += 1;
    EXPECT_EQ(vs, 1);
    EXPECT_EQ(ps, 2);
    EXPECT_TRUE(state->log->workerReady);
}

TEST(ShaderLogHandleTest, CompileShaderGivesABlobOrTheCompilersWords)
{
    test::TempFolder folder;
    const std::filesystem::path path = folder.root();
    const ShaderLogHandle handle{&path, std::make_shared<ShaderLog>()};
    Ref<ShaderBlob> out;
    std::string reason;
    ASSERT_TRUE(handle.compileShader(4, "ps", "ps_5_0", out, &reason)) << reason;
    const size_t size = out->size();
    EXPECT_GT(size, 0u);
    EXPECT_FALSE(handle.compileShader(4, "psNowhere", "ps_5_0", out, &reason));
    EXPECT_EQ(reason.rfind("shader psNowhere: ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("shader psNowhere: ").size());
    std::lock_guard lock(handle.log->mutex);
    ASSERT_EQ(handle.log->programs.size(), 2u);
    EXPECT_EQ(handle.log->programs[0].row, &row(4, "ps"));
    EXPECT_EQ(handle.log->programs[1].row, nullptr);
    EXPECT_EQ(handle.log->programs[0].codeSize, size);
}

} // namespace
} // namespace qv
