#pragma once
// The pipeline warm-up: at start the listed pipelines are made on worker threads from the
// programs of the shader store, slowest first, so that a frame meeting one takes it made
// instead of stalling. The workers and the frame side share one state under one lock; a
// worker holds the lock only to take a job and to store its result, never while the
// device makes a pipeline. A frame that needs a job being made waits for it.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_pipeline_list.h"
#include "render/d3d12/pipelines/d3d12_program.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv {

// Given a program's name, fills its bytecode from the shader store; false when the store
// does not hold it.
using ProgramLookup = std::function<bool(const std::string& name, std::vector<uint8_t>& bytecode)>;

enum class WarmJobState : uint8_t { Waiting = 0, Making = 1, Finished = 2, Taken = 3 };

// Why a pipeline the frame asked for came, or did not come, from the warm-up.
enum class WarmOrigin : uint8_t {
    NotListed = 0,
    FromWorker = 1,
    NotReached = 2,
    OtherBytes = 3,
    WorkerFailed = 4,
};

struct WarmJob {
    PipelineListEntry entry;
    PipelineKey key;
    WarmJobState state = WarmJobState::Waiting;
    D3D12Held<ID3D12PipelineState> pipeline;
    ProgramDigest hashes[2]; // of the bytecode each of the first two programs was made from
    double makeMs = 0;
};

class D3D12PipelineWarm {
public:
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        std::vector<WarmJob> jobs;
        std::unordered_map<PipelineKey, size_t, PipelineKeyHash> index; // the first job of each key
        size_t cursor = 0;
        D3D12Held<ID3D12Device> device;
        D3D12Held<ID3D12RootSignature> root;
        ProgramLookup lookup;
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point start;
        uint32_t running = 0;
        bool done = false;
        uint64_t made = 0;
        uint64_t refused = 0;
        uint64_t notInStore = 0;
        uint64_t taken = 0;
        uint64_t aheadOfWorker = 0;
        uint64_t otherBytes = 0;
        uint64_t waits = 0;
        double madeMs = 0;
        double slowestMs = 0;
        double waitedMs = 0;
        double elapsedMs = 0;
        std::vector<std::string> failures; // at most 8
    };

    D3D12PipelineWarm() = default;
    D3D12PipelineWarm(const D3D12PipelineWarm&) = delete;
    D3D12PipelineWarm& operator=(const D3D12PipelineWarm&) = delete;
    ~D3D12PipelineWarm() { stop(); }

    // Stops a running warm-up, then starts the smaller of the job count and the worker
    // count (at least one) workers over the entries.
    void start(ID3D12Device* device, ID3D12RootSignature* root, std::vector<PipelineListEntry> entries,
               ProgramLookup lookup, uint32_t workers);
    // Workers finish the job in hand and end; jobs not taken stay waiting.
    void stop();
    const std::shared_ptr<Shared>& shared() const { return shared_; }
    uint32_t workersStarted() const { return workersStarted_; }

private:
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    uint32_t workersStarted_ = 0;
};

// The body of each worker.
void pipelineWarmWorker(std::shared_ptr<D3D12PipelineWarm::Shared> shared);

// Makes one job's pipeline from the store. False, with the sentence ("a description this
// build cannot read", "NAME is not in the shader store", "A and B: the device refused it
// (0x...)"), and `missing` set when a program was not in the store.
[[nodiscard]] bool createPipelineFromStore(D3D12PipelineWarm::Shared& shared, WarmJob& job,
                                           D3D12Held<ID3D12PipelineState>& pipeline, double& makeMs, std::string& error,
                                           bool& missing);

// What the frame side got from the warm-up for a key.
struct WarmAnswer {
    D3D12Held<ID3D12PipelineState> pipeline;
    WarmOrigin origin = WarmOrigin::NotListed;
    double waitedMs = 0;
    double workerMs = 0;
};
// Takes the job of the key: a waiting job is taken over (the frame makes it), a job being
// made is waited for, a made one is handed over when it was made from the same bytecode.
WarmAnswer takeWarmedPipeline(D3D12PipelineWarm::Shared* shared, const PipelineKey& key, const ProgramDigest* hashes,
                              size_t count);

} // namespace qv
