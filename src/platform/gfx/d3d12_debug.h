#pragma once
// The Direct3D 12 stand-in's debug layer: the interfaces that switch it on before a
// device is made (ID3D12Debug1, ID3D12DeviceRemovedExtendedDataSettings1), the info queue
// that stores the device's validation messages (with its deny filter by message id), and
// the removal data of a removed device (the breadcrumbs of the lists it ran, with their
// debug events, and the allocation at the faulting address).

#include "platform/gfx/d3d12_com.h"
#include "platform/gfx/d3d12_config.h"

#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Device;

// What the debug layer's objects made before any device say of calls they do not take.
void noteUnimplemented(const char* method);

// An object of the debug layer that writes into the settings devices are made with.
template <class Stubs>
class D3d12DebugObject : public D3d12Unknown<Stubs> {
protected:
    explicit D3d12DebugObject(const D3d12Config& config) : D3d12Unknown<Stubs>(config.tally), settings_(config.debug) {}
    void notImplemented(const char* method) override { noteUnimplemented(method); }

    std::shared_ptr<D3d12DebugSettings> settings_;
};

class D3d12Debug : public D3d12DebugObject<Debug1Stubs> {
public:
    explicit D3d12Debug(const D3d12Config& config);
    void STDMETHODCALLTYPE EnableDebugLayer() override;
    void STDMETHODCALLTYPE SetEnableGPUBasedValidation(BOOL enable) override;
};

class D3d12DredSettings : public D3d12DebugObject<DeviceRemovedExtendedDataSettings1Stubs> {
public:
    explicit D3d12DredSettings(const D3d12Config& config);
    void STDMETHODCALLTYPE SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT enablement) override;
    void STDMETHODCALLTYPE SetPageFaultEnablement(D3D12_DRED_ENABLEMENT enablement) override;
    void STDMETHODCALLTYPE SetWatsonDumpEnablement(D3D12_DRED_ENABLEMENT) override {}
    void STDMETHODCALLTYPE SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT enablement) override;
};

class D3d12InfoQueue : public D3d12Unknown<InfoQueueStubs> {
public:
    explicit D3d12InfoQueue(std::shared_ptr<ObjectTally> tally);

    // Stores a message unless the filter denies its id or severity.
    void store(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text);

    UINT64 STDMETHODCALLTYPE GetNumStoredMessages() override;
    HRESULT STDMETHODCALLTYPE GetMessage(UINT64 index, D3D12_MESSAGE* message, SIZE_T* bytes) override;
    void STDMETHODCALLTYPE ClearStoredMessages() override;
    HRESULT STDMETHODCALLTYPE AddStorageFilterEntries(D3D12_INFO_QUEUE_FILTER* filter) override;
    HRESULT STDMETHODCALLTYPE SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY severity, BOOL enable) override;
    BOOL STDMETHODCALLTYPE GetBreakOnSeverity(D3D12_MESSAGE_SEVERITY severity) override;
    void STDMETHODCALLTYPE SetMuteDebugOutput(BOOL) override {}

protected:
    void notImplemented(const char* method) override;

private:
    struct Stored {
        D3D12_MESSAGE_SEVERITY severity;
        D3D12_MESSAGE_ID id;
        std::string text;
    };
    std::mutex lock_;
    std::vector<Stored> stored_;
    std::set<uint32_t> deniedIds_;
    std::set<uint32_t> deniedSeverities_;
    std::set<uint32_t> breaks_;
};

class D3d12RemovalData : public D3d12Unknown<DeviceRemovedExtendedData2Stubs> {
public:
    explicit D3d12RemovalData(D3d12Device& device);
    ~D3d12RemovalData() override;

    HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput1(D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT1* out) override;
    HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput1(D3D12_DRED_PAGE_FAULT_OUTPUT1* out) override;
    D3D12_DRED_DEVICE_STATE STDMETHODCALLTYPE GetDeviceState() override;

protected:
    void notImplemented(const char* method) override;

private:
    // S_OK when the output is asked for, switched on, and the device is removed.
    HRESULT available(const void* out, bool enabled) const;
    // The nodes and the texts they point at, kept while this object lives.
    struct Crumbs {
        std::string list, queue;
        std::wstring listWide, queueWide;
        std::vector<D3D12_AUTO_BREADCRUMB_OP> operations;
        UINT last = 0;
        std::vector<std::wstring> contextTexts;
        std::vector<D3D12_DRED_BREADCRUMB_CONTEXT> contexts;
    };
    D3d12Device& device_;
    std::list<Crumbs> crumbs_;
    std::vector<D3D12_AUTO_BREADCRUMB_NODE1> nodes_;
    std::string faultName_;
    std::wstring faultNameWide_;
    D3D12_DRED_ALLOCATION_NODE1 faultNode_{};
};

} // namespace qv::plat::gfx
