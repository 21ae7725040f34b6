#include "render/d3d12/pipelines/d3d12_pipelines.h"

#include "base/format_text.h"
#include "platform/gfx/d3d12_root_signature.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <cstring>

namespace qv {

namespace {

constexpr auto kListQuiet = std::chrono::seconds(2);

D3D12_SHADER_BYTECODE programBytecode(const D3D12Program* program)
{
    return program ? D3D12_SHADER_BYTECODE{program->bytecode.data(), program->bytecode.size()}
                   : D3D12_SHADER_BYTECODE{};
}

const char* originText(bool named, WarmOrigin origin)
{
    if (!named)
        return "made here, unnamed";
    switch (origin) {
    case WarmOrigin::NotReached: return "made here, the worker had not reached it";
    case WarmOrigin::OtherBytes: return "made here, the worker's was made from other bytes";
    case WarmOrigin::WorkerFailed: return "made here, the worker could not make it";
    default: return "made here, not in the list";
    }
}

std::string graphicsLabel(const D3D12Program* vertex, const D3D12Program* pixel, uint32_t samples)
{
    return "pipeline, programs " + programLabel(vertex) + " and " + programLabel(pixel) + ", " +
           std::to_string(samples) + " sample(s)";
}

} // namespace

size_t D3D12Pipelines::DescHash::operator()(const D3D12PipelineDesc& desc) const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&desc);
    uint64_t hash = 0x14650FB0739D0383ull;
    for (size_t i = 0; i < sizeof desc; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return size_t(hash);
}

D3D12Pipelines::D3D12Pipelines(D3D12Gpu& gpu, const D3D12Programs& programs)
    : gpu_(gpu), programs_(programs), clock_([] { return std::chrono::steady_clock::now(); })
{}

D3D12Pipelines::~D3D12Pipelines()
{
    warm_.stop();
}

bool D3D12Pipelines::startOnDevice(std::string* error)
{
    return gpu_.checkFloor(error) && createRootSignature(error);
}

bool D3D12Pipelines::createRootSignature(std::string* error)
{
    D3D12_ROOT_PARAMETER1 parameters[14] = {};
    for (UINT i = 0; i < 11; ++i) {
        parameters[i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
        parameters[i].Descriptor = {i, 0, D3D12_ROOT_DESCRIPTOR_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE};
        parameters[i].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    }
    const D3D12_DESCRIPTOR_RANGE1 ranges[3] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 128, 0, 0,
         D3D12_DESCRIPTOR_RANGE_FLAG_DESCRIPTORS_VOLATILE |
             D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE,
         0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 4, 0, 0,
         D3D12_DESCRIPTOR_RANGE_FLAG_DESCRIPTORS_VOLATILE | D3D12_DESCRIPTOR_RANGE_FLAG_DATA_VOLATILE, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 16, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_DESCRIPTORS_VOLATILE, 0},
    };
    for (UINT t = 0; t < 3; ++t) {
        parameters[11 + t].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        parameters[11 + t].DescriptorTable = {1, &ranges[t]};
        parameters[11 + t].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    }
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc{};
    desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
    desc.Desc_1_1 = {14, parameters, 0, nullptr,
                     D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT |
                         D3D12_ROOT_SIGNATURE_FLAG_CBV_SRV_UAV_HEAP_DIRECTLY_INDEXED};
    std::vector<uint8_t> blob;
    std::string reason;
    if (!plat::gfx::serializeRootSignature(desc, blob, reason)) {
        if (error)
            *error = "root signature: " + reason;
        return false;
    }
    root_.Reset();
    gpu_.setRootSignature(nullptr);
    const HRESULT made = gpu_.device()->CreateRootSignature(0, blob.data(), blob.size(), IID_PPV_ARGS(&root_));
    if (FAILED(made)) {
        root_.Reset();
        if (error)
            *error = "CreateRootSignature " + hresultText(made);
        return false;
    }
    gpu_.setRootSignature(root_.Get());
    return true;
}

ID3D12PipelineState* D3D12Pipelines::graphicsPipeline(const D3D12PipelineDesc& asked, std::string* failure)
{
    // The key is the raw bytes: padding a caller's copy brought in must not part equal
    // descriptions.
    D3D12PipelineDesc desc = asked;
    desc.clearPadding();
    if (const auto found = graphics_.find(desc); found != graphics_.end())
        return found->second.Get();
    const D3D12Program* vertex = programs_.program(desc.vertexProgram);
    const D3D12Program* pixel = programs_.program(desc.pixelProgram);
    const D3D12InputLayout* layout = programs_.inputLayout(desc.inputLayout);

    PipelineListEntry entry;
    bool named = (!vertex || !vertex->name.empty()) && (!pixel || !pixel->name.empty());
    if (named) {
        entry.names = {vertex ? vertex->name : "-", pixel ? pixel->name : "-"};
        entry.description = writePipelineDesc(desc, layout);
        named = !entry.description.empty();
    }
    const ProgramDigest hashes[2] = {vertex ? vertex->hash : ProgramDigest{}, pixel ? pixel->hash : ProgramDigest{}};
    const std::string label = graphicsLabel(vertex, pixel, desc.sampleCount);
    WarmOrigin origin = WarmOrigin::NotListed;
    if (D3D12Held<ID3D12PipelineState> warmed = takeFromWarm(named, entry, hashes, 2, label, origin))
        return (graphics_[desc] = std::move(warmed)).Get();

    const std::vector<D3D12_INPUT_ELEMENT_DESC> elements = layout ? inputElementDescs(*layout)
                                                                  : std::vector<D3D12_INPUT_ELEMENT_DESC>{};
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC g = graphicsStateDesc(desc, root_.Get(), programBytecode(vertex),
                                                                   programBytecode(pixel), elements);

    D3D12Held<ID3D12PipelineState> pipeline;
    D3D12Stopwatch clock;
    const HRESULT made = gpu_.device()->CreateGraphicsPipelineState(&g, IID_PPV_ARGS(&pipeline));
    const double ms = clock.ms();
    counters_.makingMs += ms;
    gpu_.noteSlow(ms, label);
    if (FAILED(made) || !pipeline) {
        if (failure)
            *failure = "CreateGraphicsPipelineState " + hresultText(made) + " (" + label + ")";
        ++counters_.refused;
        gpu_.collectDebugMessages();
        graphics_.emplace(desc, nullptr);
        return nullptr;
    }
    notePipelineMade(named, entry, ms, label, origin);
    return (graphics_[desc] = std::move(pipeline)).Get();
}

ID3D12PipelineState* D3D12Pipelines::computePipeline(const D3D12Program* program, std::string* failure)
{
    if (!program)
        return nullptr;
    if (const auto found = compute_.find(program->id); found != compute_.end())
        return found->second.Get();
    const bool named = !program->name.empty();
    PipelineListEntry entry;
    entry.description = computePipelineBytes();
    if (named)
        entry.names = {program->name};
    const std::string label = "compute pipeline, program " + programLabel(program);
    WarmOrigin origin = WarmOrigin::NotListed;
    if (D3D12Held<ID3D12PipelineState> warmed = takeFromWarm(named, entry, &program->hash, 1, label, origin))
        return (compute_[program->id] = std::move(warmed)).Get();

    D3D12_COMPUTE_PIPELINE_STATE_DESC c{};
    c.pRootSignature = root_.Get();
    c.CS = programBytecode(program);
    D3D12Held<ID3D12PipelineState> pipeline;
    D3D12Stopwatch clock;
    const HRESULT made = gpu_.device()->CreateComputePipelineState(&c, IID_PPV_ARGS(&pipeline));
    const double ms = clock.ms();
    counters_.makingMs += ms;
    gpu_.noteSlow(ms, label);
    if (FAILED(made) || !pipeline) {
        if (failure)
            *failure = "CreateComputePipelineState " + hresultText(made) + " (" + label + ")";
        ++counters_.refused;
        gpu_.collectDebugMessages();
        compute_.emplace(program->id, nullptr);
        return nullptr;
    }
    notePipelineMade(named, entry, ms, label, origin);
    return (compute_[program->id] = std::move(pipeline)).Get();
}

D3D12Held<ID3D12PipelineState> D3D12Pipelines::takeFromWarm(bool named, PipelineListEntry& entry,
                                                            const ProgramDigest* hashes, size_t count,
                                                            const std::string& label, WarmOrigin& origin)
{
    origin = WarmOrigin::NotListed;
    if (!named)
        return nullptr;
    const PipelineKey key = pipelineKey(entry.names, entry.description);
    WarmAnswer answer = takeWarmedPipeline(warm_.shared().get(), key, hashes, count);
    origin = answer.origin;
    if (answer.waitedMs > 0) {
        gpu_.noteSlow(answer.waitedMs, "waited for the worker's " + label);
        ++counters_.stalls;
        counters_.stallMs += answer.waitedMs;
    }
    if (!answer.pipeline)
        return nullptr;
    ++counters_.takenFromWorker;
    const bool waited = answer.waitedMs > 0;
    log_.push_back({present_, waited ? "waited for the worker" : "from the worker",
                    waited ? answer.waitedMs : answer.workerMs, label});
    entry.makeMs = float(answer.workerMs);
    recordPipeline(key, entry, false);
    return std::move(answer.pipeline);
}

void D3D12Pipelines::notePipelineMade(bool named, PipelineListEntry& entry, double ms, const std::string& label,
                                      WarmOrigin origin)
{
    if (!named)
        ++counters_.madeUnnamed;
    else if (origin == WarmOrigin::NotReached)
        ++counters_.madeNotReached;
    else if (origin == WarmOrigin::OtherBytes)
        ++counters_.madeOtherBytes;
    else if (origin == WarmOrigin::WorkerFailed)
        ++counters_.madeWorkerFailed;
    else
        ++counters_.madeNotListed;
    log_.push_back({present_, originText(named, origin), ms, label});
    ++counters_.stalls;
    counters_.stallMs += ms;
    if (!named)
        return;
    entry.makeMs = float(ms);
    recordPipeline(pipelineKey(entry.names, entry.description), entry, origin == WarmOrigin::NotListed);
}

void D3D12Pipelines::recordPipeline(const PipelineKey& key, const PipelineListEntry& entry, bool madeOutsideList)
{
    const uint32_t today = pipelineDay();
    const auto listed = listDays_.find(key);
    if (listed != listDays_.end() && listed->second < today)
        daysChanged_ = true;
    if (madeOutsideList && listed == listDays_.end()) {
        listGained_ = true;
        gainedAt_ = clock_();
    }
    auto [at, added] = run_.insert_or_assign(key, entry);
    at->second.day = today;
    if (added)
        runOrder_.push_back(key);
}

void D3D12Pipelines::startPipelineWarm(const std::filesystem::path& path, ProgramLookup lookup, uint32_t workers,
                                       const ListFilter& filter)
{
    if (!gpu_.device())
        return;
    listPath_ = path;
    std::vector<PipelineListEntry> entries;
    D3D12Stopwatch clock;
    if (!readPipelineList(path, entries, &listDamaged_))
        entries.clear();
    listReadMs_ = clock.ms();
    listRead_ = entries.size();
    for (const PipelineListEntry& e : entries)
        listDays_[pipelineKey(e.names, e.description)] = e.day;
    if (filter)
        std::erase_if(entries, [&](const PipelineListEntry& e) { return !filter(e); });
    warm_.start(gpu_.device(), root_.Get(), std::move(entries), std::move(lookup), workers);
}

void D3D12Pipelines::savePipelineList(bool periodic)
{
    if (listPath_.empty() || run_.empty())
        return;
    const bool due = periodic ? listGained_ && clock_() - gainedAt_ >= kListQuiet : listGained_ || daysChanged_;
    if (!due)
        return;
    D3D12Stopwatch clock;
    std::vector<PipelineListEntry> list;
    if (!readPipelineList(listPath_, list, nullptr))
        list.clear();
    std::vector<PipelineListEntry> mine;
    mine.reserve(runOrder_.size());
    for (const PipelineKey& key : runOrder_)
        mine.push_back(run_.at(key));
    mergePipelineList(list, mine);
    prunePipelineList(list, pipelineDay());
    ++(writePipelineList(listPath_, list) ? counters_.listWrites : counters_.listRefusals);
    counters_.listWriteMs += clock.ms();
    listGained_ = false;
    daysChanged_ = false;
}

std::string D3D12Pipelines::pipelineReport(bool detail) const
{
    if (listPath_.empty())
        return "  pipelines ahead: none (no list was started)\n";
    D3D12PipelineWarm::Shared copy;
    if (const auto& shared = warm_.shared()) {
        std::lock_guard lock(shared->lock);
        copy.made = shared->made;
        copy.refused = shared->refused;
        copy.notInStore = shared->notInStore;
        copy.madeMs = shared->madeMs;
        copy.slowestMs = shared->slowestMs;
        copy.waits = shared->waits;
        copy.waitedMs = shared->waitedMs;
        copy.done = shared->done;
        copy.elapsedMs = shared->elapsedMs;
        copy.failures = shared->failures;
    }
    const char* state = listDamaged_ ? "a damaged file, rejected: starting without it"
                        : listRead_  ? "read"
                                     : "none yet";
    const std::string progress = copy.done ? strprintf("all done %.0f ms after the start", copy.elapsedMs)
                                           : std::string("still making");
    std::string text = strprintf(
        "  pipelines ahead: the list %s: %zu (%s, read in %.1f ms), on %u worker thread(s): made %zu in %.0f ms of "
        "theirs (slowest %.0f), %s; not in the store %zu, refused %zu\n",
        listPath_.filename().string().c_str(), size_t(listRead_), state, listReadMs_, warm_.workersStarted(),
        size_t(copy.made), copy.madeMs, copy.slowestMs, progress.c_str(), size_t(copy.notInStore),
        size_t(copy.refused));
    const D3D12PipelineCounters& c = counters_;
    const uint64_t madeHere = c.madeNotListed + c.madeNotReached + c.madeOtherBytes + c.madeWorkerFailed +
                              c.madeUnnamed;
    text += strprintf("  pipelines the frame asked for: %llu taken from the worker; waited for it %zu time(s), %.1f "
                      "ms; made here %llu in %.0f ms (%llu not in the list, %llu the worker had not reached, %llu "
                      "made from other bytes, %llu the worker could not make, %llu unnamed)\n",
                      (unsigned long long)c.takenFromWorker, size_t(copy.waits), copy.waitedMs,
                      (unsigned long long)madeHere, c.makingMs, (unsigned long long)c.madeNotListed,
                      (unsigned long long)c.madeNotReached, (unsigned long long)c.madeOtherBytes,
                      (unsigned long long)c.madeWorkerFailed, (unsigned long long)c.madeUnnamed);
    text += strprintf("  the list written %llu time(s) (%.1f ms), %llu refused; this run asked for %zu of its "
                      "pipelines\n",
                      (unsigned long long)c.listWrites, c.listWriteMs, (unsigned long long)c.listRefusals,
                      runOrder_.size());
    for (const std::string& f : copy.failures)
        text += "    worker: " + f + "\n";
    if (detail)
        for (const PipelineLogRecord& r : log_)
            text += strprintf("    present %llu: %s %.3f ms %s\n", (unsigned long long)r.present, r.origin.c_str(),
                              r.ms, r.label.c_str());
    return text;
}

void D3D12Pipelines::releasePipelines()
{
    graphics_.clear();
    compute_.clear();
}

} // namespace qv
