#include "platform/gfx/d3d12_debug.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/result.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

void noteUnimplemented(const char* method)
{
    logLine("d3d12", "%s: not implemented", method);
}

namespace {

bool on(D3D12_DRED_ENABLEMENT enablement)
{
    return enablement == D3D12_DRED_ENABLEMENT_FORCED_ON;
}

std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

constexpr HRESULT kNotCurrentlyAvailable = HRESULT(0x887A0022);

} // namespace

D3d12Debug::D3d12Debug(const D3d12Config& config) : D3d12DebugObject(config) {}

void D3d12Debug::EnableDebugLayer()
{
    settings_->debugLayer = true;
}

void D3d12Debug::SetEnableGPUBasedValidation(BOOL enable)
{
    settings_->gpuValidation = enable != 0;
}

D3d12DredSettings::D3d12DredSettings(const D3d12Config& config) : D3d12DebugObject(config) {}

void D3d12DredSettings::SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT enablement)
{
    settings_->autoBreadcrumbs = on(enablement);
}

void D3d12DredSettings::SetPageFaultEnablement(D3D12_DRED_ENABLEMENT enablement)
{
    settings_->pageFaults = on(enablement);
}

void D3d12DredSettings::SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT enablement)
{
    settings_->breadcrumbContexts = on(enablement);
}

D3d12InfoQueue::D3d12InfoQueue(std::shared_ptr<ObjectTally> tally) : D3d12Unknown(std::move(tally)) {}

void D3d12InfoQueue::store(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text)
{
    std::lock_guard hold(lock_);
    if (deniedIds_.count(uint32_t(id)) || deniedSeverities_.count(uint32_t(severity)))
        return;
    if (stored_.size() >= 1024)
        stored_.erase(stored_.begin());
    stored_.push_back({severity, id, text});
}

UINT64 D3d12InfoQueue::GetNumStoredMessages()
{
    std::lock_guard hold(lock_);
    return stored_.size();
}

HRESULT D3d12InfoQueue::GetMessage(UINT64 index, D3D12_MESSAGE* message, SIZE_T* bytes)
{
    std::lock_guard hold(lock_);
    if (!bytes || index >= stored_.size())
        return E_INVALIDARG;
    const Stored& s = stored_[index];
    const SIZE_T needed = sizeof(D3D12_MESSAGE) + s.text.size() + 1;
    if (!message) {
        *bytes = needed;
        return S_OK;
    }
    if (*bytes < needed)
        return E_INVALIDARG;
    char* text = reinterpret_cast<char*>(message + 1);
    std::memcpy(text, s.text.c_str(), s.text.size() + 1);
    message->Category = D3D12_MESSAGE_CATEGORY_EXECUTION;
    message->Severity = s.severity;
    message->ID = s.id;
    message->pDescription = text;
    message->DescriptionByteLength = s.text.size() + 1;
    return S_OK;
}

void D3d12InfoQueue::ClearStoredMessages()
{
    std::lock_guard hold(lock_);
    stored_.clear();
}

HRESULT D3d12InfoQueue::AddStorageFilterEntries(D3D12_INFO_QUEUE_FILTER* filter)
{
    if (!filter)
        return E_INVALIDARG;
    std::lock_guard hold(lock_);
    for (UINT i = 0; i < filter->DenyList.NumIDs; ++i)
        deniedIds_.insert(uint32_t(filter->DenyList.pIDList[i]));
    for (UINT i = 0; i < filter->DenyList.NumSeverities; ++i)
        deniedSeverities_.insert(uint32_t(filter->DenyList.pSeverityList[i]));
    return S_OK;
}

HRESULT D3d12InfoQueue::SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY severity, BOOL enable)
{
    std::lock_guard hold(lock_);
    if (enable)
        breaks_.insert(uint32_t(severity));
    else
        breaks_.erase(uint32_t(severity));
    return S_OK;
}

BOOL D3d12InfoQueue::GetBreakOnSeverity(D3D12_MESSAGE_SEVERITY severity)
{
    std::lock_guard hold(lock_);
    return breaks_.count(uint32_t(severity)) ? TRUE : FALSE;
}

void D3d12InfoQueue::notImplemented(const char* method)
{
    noteUnimplemented(method);
}

D3d12RemovalData::D3d12RemovalData(D3d12Device& device) : D3d12Unknown(device.tally()), device_(device)
{
    device_.AddRef();
}

D3d12RemovalData::~D3d12RemovalData()
{
    device_.Release();
}

void D3d12RemovalData::notImplemented(const char* method)
{
    device_.notImplemented(method);
}

HRESULT D3d12RemovalData::available(const void* out, bool enabled) const
{
    if (!out)
        return E_INVALIDARG;
    if (!enabled)
        return HRESULT(Result::Unsupported);
    return device_.removed() ? S_OK : kNotCurrentlyAvailable;
}

D3D12_DRED_DEVICE_STATE D3d12RemovalData::GetDeviceState()
{
    const HRESULT reason = device_.GetDeviceRemovedReason();
    if (reason == S_OK)
        return D3D12_DRED_DEVICE_STATE_UNKNOWN;
    return reason == HRESULT(Result::DeviceHung) ? D3D12_DRED_DEVICE_STATE_HUNG : D3D12_DRED_DEVICE_STATE_FAULT;
}

HRESULT D3d12RemovalData::GetAutoBreadcrumbsOutput1(D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT1* out)
{
    if (const HRESULT answer = available(out, device_.config().debug->autoBreadcrumbs); answer != S_OK)
        return answer;
    crumbs_.clear();
    nodes_.clear();
    const bool contexts = device_.config().debug->breadcrumbContexts;
    for (const D3d12Breadcrumbs& list : device_.work().breadcrumbs()) {
        Crumbs& c = crumbs_.emplace_back();
        c.list = list.list;
        c.queue = list.queue;
        c.listWide = widen(list.list);
        c.queueWide = widen(list.queue);
        for (uint32_t op : list.operations)
            c.operations.push_back(D3D12_AUTO_BREADCRUMB_OP(op));
        c.last = UINT(std::min<size_t>(list.finished, c.operations.size()));
        if (contexts) {
            for (const auto& [index, text] : list.contexts)
                c.contextTexts.push_back(widen(text));
            size_t i = 0;
            for (const auto& [index, text] : list.contexts)
                c.contexts.push_back({index, c.contextTexts[i++].c_str()});
        }
    }
    nodes_.resize(crumbs_.size());
    size_t i = 0;
    for (Crumbs& c : crumbs_) {
        D3D12_AUTO_BREADCRUMB_NODE1& node = nodes_[i];
        node = {};
        node.pCommandListDebugNameA = c.list.c_str();
        node.pCommandListDebugNameW = c.listWide.c_str();
        node.pCommandQueueDebugNameA = c.queue.c_str();
        node.pCommandQueueDebugNameW = c.queueWide.c_str();
        node.BreadcrumbCount = UINT(c.operations.size());
        node.pLastBreadcrumbValue = &c.last;
        node.pCommandHistory = c.operations.data();
        node.pNext = i + 1 < crumbs_.size() ? &nodes_[i + 1] : nullptr;
        node.BreadcrumbContextsCount = UINT(c.contexts.size());
        node.pBreadcrumbContexts = c.contexts.empty() ? nullptr : c.contexts.data();
        ++i;
    }
    out->pHeadAutoBreadcrumbNode = nodes_.empty() ? nullptr : nodes_.data();
    return S_OK;
}

HRESULT D3d12RemovalData::GetPageFaultAllocationOutput1(D3D12_DRED_PAGE_FAULT_OUTPUT1* out)
{
    if (const HRESULT answer = available(out, device_.config().debug->pageFaults); answer != S_OK)
        return answer;
    *out = {};
    out->PageFaultVA = device_.faultAddress();
    uint64_t offset = 0;
    if (D3d12Resource* resource = device_.resourceAt(out->PageFaultVA, offset)) {
        faultName_ = resource->name();
        faultNameWide_ = widen(faultName_);
        faultNode_ = {faultName_.c_str(), faultNameWide_.c_str(), D3D12_DRED_ALLOCATION_TYPE_RESOURCE, nullptr,
                      static_cast<ID3D12Resource*>(resource)};
        out->pHeadExistingAllocationNode = &faultNode_;
    }
    return S_OK;
}

} // namespace qv::plat::gfx
