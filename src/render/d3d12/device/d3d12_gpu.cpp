#include "render/d3d12/device/d3d12_gpu.h"

#include "platform/gfx/d3d12_queue.h"
#include "render/d3d12/device/d3d12_stopwatch.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

constexpr size_t kSlowLogSize = 64;
constexpr size_t kPartsKept = 32;
constexpr double kSlowMs = 0.25;

} // namespace

std::string hresultText(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(result)));
    return text;
}

D3D12Gpu::D3D12Gpu() = default;

D3D12Gpu::~D3D12Gpu()
{
    // The work recorded so far is finished and what waits on the fence is released
    // before the device objects go; pooled textures give their slots and blocks back to
    // this layer before it goes. A device whose objects were never made has no work.
    if (fence_ && queue_ && list_)
        shutdown();
    texturePool_.clear();
}

void D3D12Gpu::holdDevice(ID3D12Device10* device, bool debugFlag)
{
    device_ = device;
    debugFlag_ = debugFlag;
}

bool D3D12Gpu::makeDeviceObjects(ID3D12CommandQueue* queue, std::string& error)
{
    queue_ = queue;
    if (debugFlag_ && SUCCEEDED(device_->QueryInterface(IID_PPV_ARGS(&infoQueue_)))) {
        infoQueue_->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_CORRUPTION, FALSE);
        infoQueue_->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_ERROR, FALSE);
        D3D12_MESSAGE_ID denied[] = {D3D12_MESSAGE_ID(679)};
        D3D12_INFO_QUEUE_FILTER filter{};
        filter.DenyList.NumIDs = 1;
        filter.DenyList.pIDList = denied;
        infoQueue_->AddStorageFilterEntries(&filter);
    }
    if (FAILED(device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence_)))) {
        error = "no fence";
        return false;
    }
    if (FAILED(device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&currentAllocator_)))) {
        error = "no command allocator";
        return false;
    }
    if (FAILED(device_->CreateCommandList1(0, D3D12_COMMAND_LIST_TYPE_DIRECT, D3D12_COMMAND_LIST_FLAG_NONE,
                                           IID_PPV_ARGS(&list_)))) {
        error = "no ID3D12GraphicsCommandList7";
        return false;
    }
    if (!makeDescriptorHeaps(&error))
        return false;
    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED;
    const D3D12_COMMAND_SIGNATURE_DESC signature{20, 1, &argument, 0};
    if (FAILED(device_->CreateCommandSignature(&signature, nullptr, IID_PPV_ARGS(&drawSignature_)))) {
        error = "no command signature for indirect draws";
        return false;
    }
    zeroBuffer_ = createUploadBuffer(65536, &error);
    if (!zeroBuffer_.resource)
        return false;
    std::fill_n(zeroBuffer_.mapped, zeroBuffer_.size, uint8_t(0));
    return true;
}

void D3D12Gpu::shutdown()
{
    if (!device_)
        return;
    submit(false);
    waitForFence(lastSignaled_);
    const uint64_t done = fence_->GetCompletedValue();
    texturePool_.clear();
    for (Deferred& entry : deferred_) {
        entry.object.Reset();
        entry.companion.Reset();
        ++counters_.releasesDone;
    }
    deferred_.clear();
    reclaimPlaced(done);
    retireFinished();
    allocators_.clear();
}

void D3D12Gpu::setHeapsAndRoot()
{
    ID3D12DescriptorHeap* visible[] = {gpuViews_.Get(), gpuSamplers_.Get()};
    if (visible[0] && visible[1])
        list_->SetDescriptorHeaps(2, visible);
    if (rootSignature_) {
        list_->SetGraphicsRootSignature(rootSignature_.Get());
        list_->SetComputeRootSignature(rootSignature_.Get());
    }
}

void D3D12Gpu::rebindHeaps()
{
    if (!listOpen_)
        return;
    setHeapsAndRoot();
    ++rebinds_;
}

void D3D12Gpu::openCommandList()
{
    if (listOpen_)
        return;
    // Bound the unfinished submissions.
    const uint64_t target = oneFrameInFlight_                       ? lastSignaled_
                            : lastSignaled_ > unfinishedSubmissions ? lastSignaled_ - unfinishedSubmissions
                                                                    : 0;
    if (target != 0 && fence_->GetCompletedValue() < target) {
        const D3D12Stopwatch watch;
        waitForFence(target);
        ++(oneFrameInFlight_ ? counters_.waitsSingle : counters_.waitsBounded);
        counters_.waitMs += watch.ms();
    }

    const uint64_t completed = fence_->GetCompletedValue();
    if (!deferred_.empty() && deferred_.front().fence <= completed) {
        const D3D12Stopwatch watch;
        while (!deferred_.empty() && deferred_.front().fence <= completed) {
            deferred_.front().object.Reset();
            deferred_.front().companion.Reset();
            deferred_.pop_front();
            ++counters_.releasesDone;
        }
        counters_.releaseMs += watch.ms();
    }
    reclaimPlaced(completed);
    retireFinished();

    D3D12Held<ID3D12CommandAllocator> allocator;
    if (!allocators_.empty() && allocators_.front().first <= completed) {
        allocator = std::move(allocators_.front().second);
        allocators_.pop_front();
    } else if (SUCCEEDED(device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)))) {
        ++counters_.allocatorsMade;
    } else if (!allocators_.empty()) {
        // No new allocator: the oldest one in flight is waited for and reused.
        waitForFence(allocators_.front().first);
        allocator = std::move(allocators_.front().second);
        allocators_.pop_front();
    } else {
        allocator = currentAllocator_;
    }
    allocator->Reset();
    currentAllocator_ = allocator;
    list_->Reset(currentAllocator_.Get(), nullptr);
    listOpen_ = true;
    setHeapsAndRoot();
    ringListUse_ = 0;

    naming_ = debugFlag_ && device_->GetDeviceRemovedReason() == S_OK;
    if (naming_) {
        ++partCounter_;
        WCHAR name[32];
        char narrow[32];
        std::snprintf(narrow, sizeof narrow, "qv part %llu", static_cast<unsigned long long>(partCounter_));
        size_t i = 0;
        for (; narrow[i] != 0 && i + 1 < std::size(name); ++i)
            name[i] = WCHAR(narrow[i]);
        name[i] = 0;
        list_->SetName(name);
        parts_.push_back({partCounter_, {}});
        while (parts_.size() > kPartsKept)
            parts_.pop_front();
    }
}

uint64_t D3D12Gpu::submit(bool midFrame)
{
    if (!listOpen_)
        return lastSignaled_;
    flushBarriers();
    list_->Close();
    ID3D12CommandList* lists[] = {list_.Get()};
    queue_->ExecuteCommandLists(1, lists);
    const uint64_t v = ++lastSignaled_;
    queue_->Signal(fence_.Get(), v);
    allocators_.emplace_back(v, currentAllocator_);
    uploadRing_.retire(v, midFrame);
    texelRing_.retire(v, midFrame);
    ownPageRing_.retire(v, midFrame);
    stampRing(v, midFrame);
    if (!midFrame) {
        frameFence_[counters_.framesSubmitted % 2] = v;
        ++counters_.framesSubmitted;
        uploadRing_.endFrame();
        texelRing_.endFrame();
    }
    lastMidFrame_ = midFrame;
    listOpen_ = false;
    collectDebugMessages();
    return v;
}

bool D3D12Gpu::waitOnEvent(uint64_t value)
{
    if (value == 0 || fence_->GetCompletedValue() >= value)
        return false;
    const D3D12Stopwatch watch;
    fence_->SetEventOnCompletion(value, plat::gfx::eventHandle(fenceEvent_));
    if (!waitStop_) {
        fenceEvent_.wait();
    } else {
        // Until the event is set or the run is stopping; once it is, the event is only looked
        // at. A wait given up leaves the event to be set late, which only a stopping run sees.
        constexpr int64_t turnNs = 20'000'000;
        for (int64_t turns = 1; !fenceEvent_.wait(waitStop_->stopped() ? 0 : turnNs); ++turns)
            if (waitStop_->stopping(double(turns * turnNs) / 1e6))
                break;
    }
    ++counters_.fenceWaits;
    counters_.fenceWaitMs += watch.ms();
    return true;
}

void D3D12Gpu::waitForFence(uint64_t value)
{
    waitOnEvent(value);
}

void D3D12Gpu::finish()
{
    submit(true);
    waitForFence(lastSignaled_);
}

void D3D12Gpu::releaseLater(D3D12Held<IUnknown> object, D3D12Held<IUnknown> companion)
{
    if (!object || !device_)
        return; // both references go as the arguments do
    deferred_.push_back({fenceForRelease(), std::move(companion), std::move(object)});
}

void D3D12Gpu::noteSlow(double ms, std::string what)
{
    if (ms < kSlowMs)
        return;
    slowLog_.push_back({frameNumber_, ms, std::move(what)});
    while (slowLog_.size() > kSlowLogSize)
        slowLog_.pop_front();
    ++counters_.slowNoted;
}

void D3D12Gpu::beginEvent(const char* name)
{
    openCommandList();
    // The event's text is the name's first 63 bytes, each widened to 16 bits as it is.
    uint16_t wide[64];
    size_t n = 0;
    for (; name && name[n] != 0 && n < 63; ++n)
        wide[n] = uint16_t(uint8_t(name[n]));
    wide[n] = 0;
    const UINT bytes = UINT((n + 1) * sizeof(uint16_t));
    list_->BeginEvent(0, wide, bytes);
    if (!debugFlag_)
        return;
    list_->SetMarker(0, wide, bytes);
    if (naming_ && !parts_.empty())
        parts_.back().events.emplace_back(name ? name : "");
}

} // namespace qv
