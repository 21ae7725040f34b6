#include "render/d3d12/pipelines/d3d12_pipeline_warm.h"

#include "platform/thread_priority.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kMostFailures = 8;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

D3D12_SHADER_BYTECODE storedBytecode(const std::vector<uint8_t>& code)
{
    return code.empty() ? D3D12_SHADER_BYTECODE{} : D3D12_SHADER_BYTECODE{code.data(), code.size()};
}

} // namespace

void D3D12PipelineWarm::start(ID3D12Device* device, ID3D12RootSignature* root, std::vector<PipelineListEntry> entries,
                              ProgramLookup lookup, uint32_t workers)
{
    stop();
    auto shared = std::make_shared<Shared>();
    shared->device = device;
    shared->root = root;
    shared->lookup = std::move(lookup);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PipelineListEntry& a, const PipelineListEntry& b) { return a.makeMs > b.makeMs; });
    shared->jobs.reserve(entries.size());
    shared->index.max_load_factor(1.0f);
    for (PipelineListEntry& entry : entries) {
        WarmJob job;
        job.key = pipelineKey(entry.names, entry.description);
        job.entry = std::move(entry);
        shared->index.emplace(job.key, shared->jobs.size());
        shared->jobs.push_back(std::move(job));
    }
    shared->start = std::chrono::steady_clock::now();
    shared_ = shared;
    if (shared->jobs.empty()) {
        workersStarted_ = 0;
        shared->done = true;
        return;
    }
    workersStarted_ = uint32_t(std::clamp<size_t>(workers, 1, shared->jobs.size()));
    shared->running = workersStarted_;
    for (uint32_t i = 0; i < workersStarted_; ++i)
        threads_.emplace_back(pipelineWarmWorker, shared);
}

void D3D12PipelineWarm::stop()
{
    if (shared_)
        shared_->stop.store(true);
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}

void pipelineWarmWorker(std::shared_ptr<D3D12PipelineWarm::Shared> shared)
{
    (void)plat::lowerThreadPriority();
    std::unique_lock lock(shared->lock);
    for (;;) {
        while (shared->cursor < shared->jobs.size() && shared->jobs[shared->cursor].state != WarmJobState::Waiting)
            ++shared->cursor;
        if (shared->stop.load() || shared->cursor >= shared->jobs.size())
            break;
        const size_t index = shared->cursor++;
        WarmJob& job = shared->jobs[index];
        job.state = WarmJobState::Making;
        lock.unlock();

        // The jobs vector never grows after the start, so the job stays where it is.
        D3D12Held<ID3D12PipelineState> pipeline;
        double ms = 0;
        std::string error;
        bool missing = false;
        const bool made = createPipelineFromStore(*shared, job, pipeline, ms, error, missing);

        lock.lock();
        job.pipeline = pipeline;
        job.makeMs = ms;
        job.state = WarmJobState::Finished;
        if (made) {
            ++shared->made;
            shared->madeMs += ms;
            shared->slowestMs = std::max(shared->slowestMs, ms);
        } else {
            ++(missing ? shared->notInStore : shared->refused);
            if (shared->failures.size() < kMostFailures)
                shared->failures.push_back(error);
        }
        shared->finished.notify_all();
        lock.unlock();
        pipeline.Reset();
        lock.lock();
    }
    if (--shared->running == 0) {
        shared->done = true;
        shared->elapsedMs = msSince(shared->start);
    }
    shared->finished.notify_all();
}

bool createPipelineFromStore(D3D12PipelineWarm::Shared& shared, WarmJob& job, D3D12Held<ID3D12PipelineState>& pipeline,
                             double& makeMs, std::string& error, bool& missing)
{
    makeMs = 0;
    missing = false;
    PipelineKind kind = PipelineKind::Graphics;
    D3D12PipelineDesc desc;
    D3D12InputLayout layout;
    const std::vector<std::string>& names = job.entry.names;
    if (!readPipelineDesc(job.entry.description.data(), job.entry.description.size(), kind, desc, layout) ||
        names.size() != (kind == PipelineKind::Compute ? 1u : 2u)) {
        error = "a description this build cannot read";
        return false;
    }
    std::vector<uint8_t> code[2];
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "-")
            continue;
        if (!shared.lookup || !shared.lookup(names[i], code[i]) || code[i].empty()) {
            error = names[i] + " is not in the shader store";
            missing = true;
            return false;
        }
        job.hashes[i] = programDigest(code[i]);
    }
    D3D12Stopwatch clock;
    HRESULT result = S_OK;
    if (kind == PipelineKind::Compute) {
        D3D12_COMPUTE_PIPELINE_STATE_DESC c{};
        c.pRootSignature = shared.root.Get();
        c.CS = storedBytecode(code[0]);
        result = shared.device->CreateComputePipelineState(&c, IID_PPV_ARGS(&pipeline));
    } else {
        const std::vector<D3D12_INPUT_ELEMENT_DESC> elements = inputElementDescs(layout);
        const D3D12_GRAPHICS_PIPELINE_STATE_DESC g = graphicsStateDesc(desc, shared.root.Get(), storedBytecode(code[0]),
                                                                       storedBytecode(code[1]), elements);
        result = shared.device->CreateGraphicsPipelineState(&g, IID_PPV_ARGS(&pipeline));
    }
    makeMs = clock.ms();
    if (SUCCEEDED(result) && pipeline)
        return true;
    pipeline.Reset();
    error = names[0];
    if (names.size() >= 2)
        error += " and " + names[1];
    error += ": the device refused it (" + hresultText(result) + ")";
    return false;
}

WarmAnswer takeWarmedPipeline(D3D12PipelineWarm::Shared* shared, const PipelineKey& key, const ProgramDigest* hashes,
                              size_t count)
{
    WarmAnswer answer;
    if (!shared)
        return answer;
    std::unique_lock lock(shared->lock);
    const auto found = shared->index.find(key);
    if (found == shared->index.end())
        return answer;
    WarmJob& job = shared->jobs[found->second];
    if (job.state == WarmJobState::Taken)
        return answer;
    if (job.state == WarmJobState::Waiting) {
        job.state = WarmJobState::Taken;
        ++shared->aheadOfWorker;
        answer.origin = WarmOrigin::NotReached;
        return answer;
    }
    if (job.state == WarmJobState::Making) {
        const auto start = std::chrono::steady_clock::now();
        shared->finished.wait(lock, [&] { return job.state != WarmJobState::Making; });
        answer.waitedMs = msSince(start);
        shared->waitedMs += answer.waitedMs;
        ++shared->waits;
    }
    if (job.state == WarmJobState::Finished && job.pipeline) {
        job.state = WarmJobState::Taken;
        answer.workerMs = job.makeMs;
        bool same = job.entry.names.size() == count;
        for (size_t i = 0; same && i < std::min<size_t>(count, 2); ++i)
            same = job.hashes[i] == hashes[i];
        if (same) {
            answer.origin = WarmOrigin::FromWorker;
            ++shared->taken;
            answer.pipeline = std::move(job.pipeline);
        } else {
            answer.origin = WarmOrigin::OtherBytes;
            ++shared->otherBytes;
            job.pipeline.Reset();
        }
        return answer;
    }
    answer.origin = WarmOrigin::WorkerFailed;
    return answer;
}

} // namespace qv
