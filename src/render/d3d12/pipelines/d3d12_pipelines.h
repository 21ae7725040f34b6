#pragma once
// The backend's pipelines beside its device layer: the one root signature every program
// binds through, the graphics pipelines keyed by the raw bytes of their description, the
// compute pipelines keyed by program, and the bookkeeping of the pipeline list (what this
// run asked for, whether the list gained or must bring a day forward, when to write it).
// A description or program the device refused is remembered and never tried again while
// this object lives. Used by the thread that draws; the warm-up's workers reach only the
// warm-up's own shared state.

#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_pipeline_list.h"
#include "render/d3d12/pipelines/d3d12_pipeline_warm.h"
#include "render/d3d12/pipelines/d3d12_programs.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class D3D12Gpu;

// One pipeline the frame took or made, for the report.
struct PipelineLogRecord {
    uint64_t present = 0;
    std::string origin;
    double ms = 0;
    std::string label;
};

struct D3D12PipelineCounters {
    double makingMs = 0; // in CreateGraphicsPipelineState and CreateComputePipelineState here
    uint64_t takenFromWorker = 0;
    uint64_t madeNotListed = 0;
    uint64_t madeNotReached = 0;
    uint64_t madeOtherBytes = 0;
    uint64_t madeWorkerFailed = 0;
    uint64_t madeUnnamed = 0;
    uint64_t refused = 0;
    uint64_t stalls = 0;
    double stallMs = 0;
    uint64_t listWrites = 0;
    uint64_t listRefusals = 0;
    double listWriteMs = 0;
};

class D3D12Pipelines {
public:
    using ListFilter = std::function<bool(const PipelineListEntry&)>;

    D3D12Pipelines(D3D12Gpu& gpu, const D3D12Programs& programs);
    D3D12Pipelines(const D3D12Pipelines&) = delete;
    D3D12Pipelines& operator=(const D3D12Pipelines&) = delete;
    ~D3D12Pipelines();

    // What device start asks before any program: the floor check of the device layer
    // ("below the floor (docs/D3D12.md 3), without: ..."), then the root signature. No
    // root signature is made on a device below the floor.
    [[nodiscard]] bool startOnDevice(std::string* error);
    // Serialises and makes the root signature (b0-b10 as root views, tables of t0-t127,
    // u0-u3 and s0-s15) and hands it to the device layer. False with "root signature: "
    // and the serialiser's words, or "CreateRootSignature 0x...".
    [[nodiscard]] bool createRootSignature(std::string* error);
    ID3D12RootSignature* rootSignature() const { return root_.Get(); }

    // The pipeline of the description: from the cache, else from the warm-up, else made
    // here. Null when the device refuses it, with "CreateGraphicsPipelineState 0x..." and
    // the pipeline's label naming its programs in the failure text.
    ID3D12PipelineState* graphicsPipeline(const D3D12PipelineDesc& desc, std::string* failure);
    // One pipeline per program; null for no program or a refused one ("CreateCompute
    // PipelineState 0x..." and the label naming the program).
    ID3D12PipelineState* computePipeline(const D3D12Program* program, std::string* failure);

    // Reads the list at the path and starts the warm-up of the entries the filter keeps.
    void startPipelineWarm(const std::filesystem::path& path, ProgramLookup lookup, uint32_t workers,
                           const ListFilter& filter);
    void stopPipelineWarm() { warm_.stop(); }
    // Writes the list when due: once a frame (periodic) after a quiet two seconds since
    // the last new pipeline, or at shutdown when the list gained or a day moved.
    void savePipelineList(bool periodic);
    // The warm-up's three lines of the renderer report, one line per pipeline with detail.
    std::string pipelineReport(bool detail) const;
    // Lets every pipeline go (the cache forgets remembered refusals too).
    void releasePipelines();

    void setPresentNumber(uint64_t present) { present_ = present; }
    const D3D12Programs& programs() const { return programs_; }
    const D3D12PipelineCounters& counters() const { return counters_; }
    const std::vector<PipelineLogRecord>& pipelineLog() const { return log_; }
    size_t graphicsCount() const { return graphics_.size(); }
    size_t computeCount() const { return compute_.size(); }
    size_t runRecords() const { return runOrder_.size(); }
    bool listGained() const { return listGained_; }
    bool daysChanged() const { return daysChanged_; }
    const D3D12PipelineWarm& warm() const { return warm_; }
    // The steady clock the periodic save measures its quiet by; tests move it.
    void setClock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }

private:
    struct DescHash {
        size_t operator()(const D3D12PipelineDesc& desc) const;
    };
    struct DescSame {
        bool operator()(const D3D12PipelineDesc& a, const D3D12PipelineDesc& b) const { return a.sameBytes(b); }
    };

    D3D12Held<ID3D12PipelineState> takeFromWarm(bool named, PipelineListEntry& entry, const ProgramDigest* hashes,
                                                size_t count, const std::string& label, WarmOrigin& origin);
    void notePipelineMade(bool named, PipelineListEntry& entry, double ms, const std::string& label, WarmOrigin origin);
    void recordPipeline(const PipelineKey& key, const PipelineListEntry& entry, bool madeOutsideList);

    D3D12Gpu& gpu_;
    const D3D12Programs& programs_;
    D3D12Held<ID3D12RootSignature> root_;
    std::unordered_map<D3D12PipelineDesc, D3D12Held<ID3D12PipelineState>, DescHash, DescSame> graphics_;
    std::unordered_map<uint32_t, D3D12Held<ID3D12PipelineState>> compute_;
    D3D12PipelineCounters counters_;
    std::vector<PipelineLogRecord> log_;
    uint64_t present_ = 0;

    // The pipeline list.
    std::filesystem::path listPath_;
    bool listDamaged_ = false;
    uint64_t listRead_ = 0;
    double listReadMs_ = 0;
    std::unordered_map<PipelineKey, uint32_t, PipelineKeyHash> listDays_;
    std::unordered_map<PipelineKey, PipelineListEntry, PipelineKeyHash> run_;
    std::vector<PipelineKey> runOrder_; // the order this run first recorded them
    bool listGained_ = false;
    bool daysChanged_ = false;
    std::chrono::steady_clock::time_point gainedAt_{};
    std::function<std::chrono::steady_clock::time_point()> clock_;
    D3D12PipelineWarm warm_;
};

} // namespace qv
