#include "render/d3d12/pipelines/d3d12_pipelines.h"

#include "d3d12_pipeline_rig.h"
#include "platform/gfx/d3d12_objects.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv::test {
namespace {

TEST(D3D12PipelinesTest, EqualStatesShareOneEntryAndAChangedFieldMakesAnother)
{
    PipelineRig r;
    const D3D12PipelineDesc a = r.desc();
    ID3D12PipelineState* first = r.pipelines.graphicsPipeline(a, nullptr);
    ASSERT_NE(first, nullptr);
    D3D12PipelineDesc same = r.desc();
    EXPECT_EQ(r.pipelines.graphicsPipeline(same, nullptr), first);
    EXPECT_EQ(r.pipelines.graphicsCount(), 1u);

    struct Change {
        const char* name;
        void (*apply)(D3D12PipelineDesc&);
    };
    const Change changes[] = {
        {"cull mode", [](D3D12PipelineDesc& d) { d.raster.CullMode = D3D12_CULL_MODE_BACK; }},
        {"blend on target 7", [](D3D12PipelineDesc& d) { d.blend.RenderTarget[7].BlendEnable = TRUE; }},
        {"stencil write mask", [](D3D12PipelineDesc& d) { d.depthStencil.StencilWriteMask = 0x0F; }},
        {"target format", [](D3D12PipelineDesc& d) { d.targetFormats[0] = DXGI_FORMAT_R16G16B16A16_FLOAT; }},
        {"no pixel program", [](D3D12PipelineDesc& d) { d.pixelProgram = 0; }},
        {"sample count", [](D3D12PipelineDesc& d) { d.sampleCount = 4; }},
    };
    size_t count = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        D3D12PipelineDesc changed = r.desc();
        c.apply(changed);
        ID3D12PipelineState* other = r.pipelines.graphicsPipeline(changed, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, first);
        EXPECT_EQ(r.pipelines.graphicsCount(), ++count);
        EXPECT_EQ(r.pipelines.graphicsPipeline(changed, nullptr), other);
    }
    // The pipeline is made from the description, with the fields the record does not hold.
    const auto* made = static_cast<plat::gfx::D3d12PipelineState*>(first);
    EXPECT_EQ(made->graphics().SampleMask, 0xFFFFFFFFu);
    EXPECT_EQ(made->graphics().NumRenderTargets, 1u);
    EXPECT_EQ(made->graphics().RTVFormats[0], DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(made->graphics().pRootSignature, r.pipelines.rootSignature());
    EXPECT_EQ(made->graphics().IBStripCutValue, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED);
    EXPECT_EQ(r.pipelines.counters().madeNotListed, count);
}

TEST(D3D12PipelinesTest, ARefusedDescriptionNamesItsProgramsAndIsNeverTriedAgain)
{
    PipelineRig r;
    r.rig.softDevice().script().refuseCall("CreateGraphicsPipelineState");
    std::string failure;
    EXPECT_EQ(r.pipelines.graphicsPipeline(r.desc(4), &failure), nullptr);
    EXPECT_EQ(failure, "CreateGraphicsPipelineState 0x8007000E (pipeline, programs test/vs/vs_5_0/dxbc and "
                       "test/ps/ps_5_0/dxbc, 4 sample(s))");
    EXPECT_EQ(r.pipelines.counters().refused, 1u);
    // The device would take it now; the refusal is remembered all the same.
    r.rig.softDevice().script().clear();
    EXPECT_EQ(r.pipelines.graphicsPipeline(r.desc(4), nullptr), nullptr);
    EXPECT_EQ(r.pipelines.counters().refused, 1u);
    EXPECT_EQ(r.pipelines.runRecords(), 0u);

    r.rig.softDevice().script().refuseCall("CreateComputePipelineState");
    EXPECT_EQ(r.pipelines.computePipeline(r.compute, &failure), nullptr);
    EXPECT_EQ(failure, "CreateComputePipelineState 0x8007000E (compute pipeline, program test/cs/cs_5_0/dxbc)");
    r.rig.softDevice().script().clear();
    EXPECT_EQ(r.pipelines.computePipeline(r.compute, nullptr), nullptr);
    EXPECT_EQ(r.pipelines.computePipeline(nullptr, nullptr), nullptr);
}

TEST(D3D12PipelinesTest, UnnamedProgramsMakeUnnamedPipelinesThatTheListNeverKeeps)
{
    PipelineRig r(false);
    std::string failure;
    r.rig.softDevice().script().refuseCall("CreateComputePipelineState");
    EXPECT_EQ(r.pipelines.computePipeline(r.compute, &failure), nullptr);
    EXPECT_EQ(failure, "CreateComputePipelineState 0x8007000E (compute pipeline, program #3)");
    r.rig.softDevice().script().clear();
    ASSERT_NE(r.pipelines.graphicsPipeline(r.desc(), nullptr), nullptr);
    ASSERT_EQ(r.pipelines.pipelineLog().size(), 1u);
    EXPECT_EQ(r.pipelines.pipelineLog()[0].origin, "made here, unnamed");
    EXPECT_EQ(r.pipelines.pipelineLog()[0].label, "pipeline, programs #1 and #2, 1 sample(s)");
    EXPECT_EQ(r.pipelines.counters().madeUnnamed, 1u);
    EXPECT_EQ(r.pipelines.runRecords(), 0u);
    EXPECT_FALSE(r.pipelines.listGained());
}

TEST(D3D12PipelinesTest, AMissingPixelProgramIsNamedWithADash)
{
    PipelineRig r;
    TempFolder folder;
    r.pipelines.startPipelineWarm(folder / "pipelines-d3d12.list", r.lookup(), 1, {});
    D3D12PipelineDesc depthOnly = r.desc();
    depthOnly.pixelProgram = 0;
    ASSERT_NE(r.pipelines.graphicsPipeline(depthOnly, nullptr), nullptr);
    EXPECT_EQ(r.pipelines.pipelineLog().back().label, "pipeline, programs test/vs/vs_5_0/dxbc and none, 1 sample(s)");
    r.pipelines.savePipelineList(false);
    std::vector<PipelineListEntry> list;
    ASSERT_TRUE(readPipelineList(folder / "pipelines-d3d12.list", list, nullptr));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].names, (std::vector<std::string>{"test/vs/vs_5_0/dxbc", "-"}));
}

TEST(D3D12PipelinesTest, TheWarmUpMakesListedPipelinesFromTheStoreAndTheFrameTakesThem)
{
    PipelineRig r;
    TempFolder folder;
    const std::string path = folder / "pipelines-d3d12.list";
    D3D12PipelineDesc missing = r.desc();
    missing.targetFormats[0] = DXGI_FORMAT_R10G10B10A2_UNORM;
    PipelineListEntry notStored = r.listed(missing);
    notStored.names[1] = "test/gone/ps_5_0/dxbc";
    PipelineListEntry compute;
    compute.names = {r.compute->name};
    compute.description = computePipelineBytes();
    ASSERT_TRUE(writePipelineList(path, {r.listed(r.desc(), 1.0f), r.listed(r.desc(2), 5.0f), notStored, compute}));

    r.pipelines.startPipelineWarm(path, r.lookup(), 2, {});
    r.waitForWarm();
    EXPECT_EQ(r.pipelines.warm().workersStarted(), 2u);
    ID3D12PipelineState* taken = r.pipelines.graphicsPipeline(r.desc(), nullptr);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(r.pipelines.graphicsPipeline(r.desc(2), nullptr), nullptr);
    ASSERT_NE(r.pipelines.computePipeline(r.compute, nullptr), nullptr);
    EXPECT_EQ(r.pipelines.counters().takenFromWorker, 3u);
    EXPECT_EQ(r.pipelines.pipelineLog()[0].origin, "from the worker");
    // What is taken is cached: the second ask does not go to the warm-up again.
    EXPECT_EQ(r.pipelines.graphicsPipeline(r.desc(), nullptr), taken);
    EXPECT_EQ(r.pipelines.counters().takenFromWorker, 3u);

    // The listed pipeline whose program is not in the store is made here.
    missing.clearPadding();
    ASSERT_NE(r.pipelines.graphicsPipeline(missing, nullptr), nullptr);
    EXPECT_EQ(r.pipelines.counters().madeNotListed, 1u);

    const std::string report = r.pipelines.pipelineReport(true);
    EXPECT_NE(report.find("  pipelines ahead: the list pipelines-d3d12.list: 4 (read, read in "), std::string::npos)
        << report;
    EXPECT_NE(report.find("on 2 worker thread(s): made 3 in "), std::string::npos) << report;
    EXPECT_NE(report.find("not in the store 1, refused 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  pipelines the frame asked for: 3 taken from the worker; waited for it 0 time(s), 0.0 "
                          "ms; made here 1 in "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    worker: test/gone/ps_5_0/dxbc is not in the shader store\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("    present 0: from the worker "), std::string::npos) << report;
}

TEST(D3D12PipelinesTest, TheFrameMakesWhatTheWorkerCouldNotOrDidNotReach)
{
    PipelineRig r;
    TempFolder folder;
    const std::string path = folder / "pipelines-d3d12.list";
    ASSERT_TRUE(writePipelineList(path, {r.listed(r.desc())}));
    // The device refuses the worker's pipeline; the frame makes it itself afterwards.
    r.rig.softDevice().script().refuseCall("CreateGraphicsPipelineState");
    r.pipelines.startPipelineWarm(path, r.lookup(), 1, {});
    r.waitForWarm();
    r.rig.softDevice().script().clear();
    ASSERT_NE(r.pipelines.graphicsPipeline(r.desc(), nullptr), nullptr);
    EXPECT_EQ(r.pipelines.pipelineLog()[0].origin, "made here, the worker could not make it");
    EXPECT_NE(r.pipelines.pipelineReport(false).find("    worker: test/vs/vs_5_0/dxbc and test/ps/ps_5_0/dxbc: the "
                                                     "device refused it (0x8007000E)\n"),
              std::string::npos);

    // A filter that keeps nothing starts no worker: the frame makes the pipeline, which
    // the list read at start holds, so the list has not gained it.
    PipelineRig other;
    other.pipelines.startPipelineWarm(path, other.lookup(), 4, [](const PipelineListEntry&) { return false; });
    EXPECT_EQ(other.pipelines.warm().workersStarted(), 0u);
    ASSERT_NE(other.pipelines.graphicsPipeline(other.desc(), nullptr), nullptr);
    EXPECT_EQ(other.pipelines.pipelineLog()[0].origin, "made here, not in the list");
    // Listed, so the run does not count it as gained.
    EXPECT_FALSE(other.pipelines.listGained());
}

TEST(D3D12PipelinesTest, AJobStillWaitingIsTakenOverByTheFrame)
{
    PipelineRig r;
    // No workers run: the shared state is examined alone.
    auto shared = std::make_shared<D3D12PipelineWarm::Shared>();
    WarmJob job;
    job.entry = r.listed(r.desc());
    job.key = pipelineKey(job.entry.names, job.entry.description);
    shared->jobs.push_back(job);
    shared->index.emplace(job.key, 0);
    const ProgramDigest hashes[2] = {r.vertex->hash, r.pixel->hash};
    WarmAnswer answer = takeWarmedPipeline(shared.get(), job.key, hashes, 2);
    EXPECT_EQ(answer.origin, WarmOrigin::NotReached);
    EXPECT_EQ(shared->jobs[0].state, WarmJobState::Taken);
    EXPECT_EQ(shared->aheadOfWorker, 1u);
    // A worker passes it by, and a second ask finds nothing.
    shared->running = 1;
    pipelineWarmWorker(shared);
    EXPECT_TRUE(shared->done);
    EXPECT_EQ(shared->made, 0u);
    EXPECT_EQ(takeWarmedPipeline(shared.get(), job.key, hashes, 2).origin, WarmOrigin::NotListed);

    // A job made from other bytes is dropped.
    shared->jobs[0].state = WarmJobState::Finished;
    shared->jobs[0].pipeline = r.pipelines.graphicsPipeline(r.desc(), nullptr);
    const ProgramDigest others[2] = {r.pixel->hash, r.vertex->hash};
    answer = takeWarmedPipeline(shared.get(), job.key, others, 2);
    EXPECT_EQ(answer.origin, WarmOrigin::OtherBytes);
    EXPECT_FALSE(answer.pipeline);
    EXPECT_FALSE(shared->jobs[0].pipeline);
}

TEST(D3D12PipelinesTest, TheListIsWrittenAfterAQuietTwoSecondsOrAtShutdown)
{
    PipelineRig r;
    TempFolder folder;
    const std::string path = folder / "pipelines-d3d12.list";
    auto now = std::chrono::steady_clock::now();
    r.pipelines.setClock([&] { return now; });
    r.pipelines.startPipelineWarm(path, r.lookup(), 1, {});
    r.pipelines.savePipelineList(true);
    EXPECT_FALSE(folder.exists("pipelines-d3d12.list")); // nothing recorded yet

    ASSERT_NE(r.pipelines.graphicsPipeline(r.desc(), nullptr), nullptr);
    EXPECT_TRUE(r.pipelines.listGained());
    now += std::chrono::milliseconds(1500);
    ASSERT_NE(r.pipelines.graphicsPipeline(r.desc(2), nullptr), nullptr);
    now += std::chrono::milliseconds(1500);
    r.pipelines.savePipelineList(true); // 1.5 s after the last new one
    EXPECT_FALSE(folder.exists("pipelines-d3d12.list"));
    now += std::chrono::milliseconds(500);
    r.pipelines.savePipelineList(true);
    ASSERT_TRUE(folder.exists("pipelines-d3d12.list"));
    EXPECT_FALSE(r.pipelines.listGained());
    EXPECT_EQ(r.pipelines.counters().listWrites, 1u);
    std::vector<PipelineListEntry> list;
    ASSERT_TRUE(readPipelineList(path, list, nullptr));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].day, pipelineDay());
    EXPECT_EQ(list[0].description, writePipelineDesc(r.desc(), nullptr));

    // Another run meanwhile wrote an entry of its own, from yesterday; this run's listed
    // pipeline of an older day brings the day forward at shutdown, and keeps the other.
    PipelineListEntry old = r.listed(r.desc(8));
    old.day = pipelineDay() - 1;
    list.push_back(old);
    ASSERT_TRUE(writePipelineList(path, list));
    PipelineRig next;
    next.pipelines.startPipelineWarm(path, next.lookup(), 1, {});
    next.waitForWarm();
    ASSERT_NE(next.pipelines.graphicsPipeline(next.desc(8), nullptr), nullptr);
    EXPECT_TRUE(next.pipelines.daysChanged());
    EXPECT_FALSE(next.pipelines.listGained());
    next.pipelines.savePipelineList(true);
    EXPECT_EQ(next.pipelines.counters().listWrites, 0u);
    next.pipelines.savePipelineList(false);
    EXPECT_EQ(next.pipelines.counters().listWrites, 1u);
    ASSERT_TRUE(readPipelineList(path, list, nullptr));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].day, pipelineDay());
    EXPECT_EQ(next.pipelines.pipelineReport(false).find("  the list written 1 time(s) ("),
              next.pipelines.pipelineReport(false).find("  the list written"));
}

TEST(D3D12PipelinesTest, WithoutAListTheReportSaysSo)
{
    PipelineRig r;
    EXPECT_EQ(r.pipelines.pipelineReport(false), "  pipelines ahead: none (no list was started)\n");
    TempFolder folder;
    r.pipelines.startPipelineWarm(folder / "none.list", r.lookup(), 3, {});
    const std::string report = r.pipelines.pipelineReport(false);
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "  pipelines ahead: the list none.list: 0 (none yet, read in " +
                  report.substr(report.find("read in ") + 8, report.find(" ms)") - report.find("read in ") - 8) +
                  " ms), on 0 worker thread(s): made 0 in 0 ms of theirs (slowest 0), all done 0 ms after the start; "
                  "not in the store 0, refused 0");
    folder.write("damaged.list", "not a list");
    PipelineRig other;
    other.pipelines.startPipelineWarm(folder / "damaged.list", other.lookup(), 3, {});
    EXPECT_NE(other.pipelines.pipelineReport(false).find("(a damaged file, rejected: starting without it, "),
              std::string::npos);
}

TEST(D3D12PipelinesTest, TheRootSignatureBindsEveryRegisterOfTheModel)
{
    PipelineRig r;
    const auto* root = static_cast<plat::gfx::D3d12RootSignature*>(r.pipelines.rootSignature());
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->blob().empty());
    r.rig.softDevice().script().refuseCall("CreateRootSignature");
    std::string error;
    EXPECT_FALSE(r.pipelines.createRootSignature(&error));
    EXPECT_EQ(error, "CreateRootSignature 0x8007000E");
    EXPECT_EQ(r.pipelines.rootSignature(), nullptr);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12PipelinesTest, DeviceStartRefusesADeviceBelowTheFloorBeforeAnyRootSignature)
{
    struct Case {
        const char* name;
        uint32_t shaderModel;
        uint32_t bindingTier;
        bool enhancedBarriers;
        const char* refusal; // null: started
    };
    const Case cases[] = {
        {"the floor alone", 0x66, 3, true, nullptr},
        {"binding tier 2", 0x66, 2, true, "below the floor (docs/D3D12.md 3), without: binding tier 3;"},
        {"old barriers and model", 0x65, 3, false,
         "below the floor (docs/D3D12.md 3), without: shader model 6.6; enhanced barriers;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::gfx::D3d12Config config = deviceConfig(false);
        config.shaderModel = c.shaderModel;
        config.bindingTier = c.bindingTier;
        config.enhancedBarriers = c.enhancedBarriers;
        D3D12GpuRig rig(config, false);
        D3D12Programs programs;
        D3D12Pipelines pipelines(rig.gpu, programs);
        std::string error;
        EXPECT_EQ(pipelines.startOnDevice(&error), c.refusal == nullptr);
        EXPECT_EQ(error, c.refusal ? c.refusal : "");
        EXPECT_EQ(pipelines.rootSignature() != nullptr, c.refusal == nullptr);
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12PipelinesTest, TheFrameWaitsForAJobBeingMade)
{
    PipelineRig r;
    auto shared = std::make_shared<D3D12PipelineWarm::Shared>();
    WarmJob job;
    job.entry = r.listed(r.desc());
    job.key = pipelineKey(job.entry.names, job.entry.description);
    job.state = WarmJobState::Making;
    job.hashes[0] = r.vertex->hash;
    job.hashes[1] = r.pixel->hash;
    shared->jobs.push_back(job);
    shared->index.emplace(job.key, 0);
    D3D12Held<ID3D12PipelineState> made = r.pipelines.graphicsPipeline(r.desc(), nullptr);
    ASSERT_TRUE(made);
    // A worker finishes the job a little later, under the lock, and wakes the waiters.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::lock_guard lock(shared->lock);
        shared->jobs[0].pipeline = made;
        shared->jobs[0].makeMs = 12;
        shared->jobs[0].state = WarmJobState::Finished;
        shared->finished.notify_all();
    });
    const ProgramDigest hashes[2] = {r.vertex->hash, r.pixel->hash};
    const WarmAnswer answer = takeWarmedPipeline(shared.get(), job.key, hashes, 2);
    worker.join();
    EXPECT_EQ(answer.origin, WarmOrigin::FromWorker);
    EXPECT_EQ(answer.pipeline.Get(), made.Get());
    EXPECT_GE(answer.waitedMs, 20.0);
    EXPECT_EQ(answer.workerMs, 12.0);
    EXPECT_EQ(shared->waits, 1u);
    EXPECT_EQ(shared->taken, 1u);
    EXPECT_EQ(shared->jobs[0].state, WarmJobState::Taken);
}

} // namespace
} // namespace qv::test
