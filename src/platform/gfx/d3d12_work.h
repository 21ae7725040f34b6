#pragma once
// What the Direct3D 12 stand-in's queues ran, kept for tests: each draw, dispatch and
// indirect execution with the whole state bound when it was recorded (in the core's
// recorder), each barrier group, each acceleration-structure build, and, for the device
// removal data, the operations of the lists executed last with their debug events.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/recorder.h"

#include <wsl/wrladapter.h>

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// One root parameter as the list last set it.
struct D3d12RootArgument {
    enum class Kind : uint8_t { Unset, Table, ConstantBuffer, ShaderResource, UnorderedAccess, Constants };
    Kind kind = Kind::Unset;
    uint64_t address = 0; // a table's GPU handle or a view's GPU address
    std::vector<uint32_t> constants;
    bool operator==(const D3d12RootArgument&) const = default;
};

struct D3d12VertexBuffer {
    uint64_t address = 0;
    uint32_t bytes = 0;
    uint32_t stride = 0;
    bool operator==(const D3d12VertexBuffer&) const = default;
};

// An object a list's recorded work holds a reference to, so it lives until the work has
// run; compared by the interface's address. Let go, it only names the object: the address
// is kept as a number, and nothing can reach the object through it.
template <class T>
class D3d12Held {
public:
    D3d12Held() = default;
    D3d12Held(T* object) : name_(reinterpret_cast<uintptr_t>(object)), held_(object) {}
    // The object while it is held; null once let go.
    T* Get() const { return held_.Get(); }
    explicit operator bool() const { return name_ != 0; }
    // Keeps naming the object but lets the reference go.
    void letGo() { held_.Reset(); }
    friend bool operator==(const D3d12Held& a, const D3d12Held& b) { return a.name_ == b.name_; }
    friend bool operator==(const D3d12Held& a, const T* b) { return a.name_ == reinterpret_cast<uintptr_t>(b); }

private:
    uintptr_t name_ = 0;
    Microsoft::WRL::ComPtr<T> held_;
};

// The state bound on a list for one of its draws or dispatches. A list's recorded work
// holds the objects bound; the device's record of the work that ran names them only (their
// Get() is null), as the objects hold the device and a record holding them would keep it
// alive.
struct D3d12Snapshot {
    std::string list; // the list's name
    D3d12Held<ID3D12PipelineState> pipelineState;
    D3d12Held<ID3D12RootSignature> rootSignature; // of the draw's kind: graphics or compute
    std::vector<D3d12RootArgument> rootArguments;
    D3d12Held<ID3D12DescriptorHeap> descriptorHeaps[2];
    std::vector<uint64_t> renderTargets; // CPU handles
    uint64_t depthStencil = 0;
    // The target and depth views as they were when set: Direct3D reads them then, so a
    // view slot written again before the work runs changes nothing the work draws into.
    std::vector<D3d12Descriptor::View> targetViews;
    D3d12Descriptor::View depthView{};
    uint32_t viewports = 0;
    float viewport[6] = {}; // the first: x, y, width, height, min and max depth
    uint32_t scissors = 0;
    // Every viewport (as the first) and scissor rectangle (left, top, right, bottom) set.
    std::vector<std::array<float, 6>> everyViewport;
    std::vector<std::array<int32_t, 4>> everyScissor;
    uint32_t topology = 0;
    std::vector<D3d12VertexBuffer> vertexBuffers;
    D3d12VertexBuffer indexBuffer; // its stride holds the DXGI format
    float blendFactor[4] = {};
    uint32_t stencilReference = 0;
    uint32_t shadingRate = 0;
    uint32_t shadingRateCombiners[2] = {}; // D3D12_SHADING_RATE_COMBINER, passing through when not given
    D3d12Held<ID3D12Resource> shadingRateImage;
    // ExecuteIndirect's command signature, argument buffer and count buffer.
    D3d12Held<ID3D12CommandSignature> commandSignature;
    D3d12Held<ID3D12Resource> argumentBuffer;
    D3d12Held<ID3D12Resource> countBuffer;
    uint64_t countOffset = 0;
    uint32_t maxCommands = 0;

    // The same state, naming its objects without holding them.
    D3d12Snapshot named() const;
};

// A group of enhanced barriers: its type and, for each barrier, the resource (named by its
// interface's address, which reaches nothing) and its sync, access and layout changes.
struct D3d12BarrierRecord {
    uint32_t type = 0; // D3D12_BARRIER_TYPE
    uintptr_t resource = 0;
    uint32_t syncBefore = 0, syncAfter = 0;
    uint32_t accessBefore = 0, accessAfter = 0;
    uint32_t layoutBefore = 0, layoutAfter = 0; // textures only
};

struct D3d12StructureBuild {
    uint32_t type = 0; // D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE
    uint32_t flags = 0;
    uint32_t count = 0; // geometries, instances or micromap histogram entries
    uint64_t destination = 0;
    uint64_t source = 0; // an update's source, else 0
    uint64_t scratch = 0;
    uint64_t resultBytes = 0;
};

// One executed list's operations (D3D12_AUTO_BREADCRUMB_OP values) and, by operation
// index, the debug events and markers begun before them.
struct D3d12Breadcrumbs {
    std::string list;
    std::string queue;
    std::vector<uint32_t> operations;
    std::vector<std::pair<uint32_t, std::string>> contexts;
    // How many of the operations the GPU finished: all, unless a test says otherwise.
    uint32_t finished = UINT32_MAX;
};

class D3d12Work {
public:
    Recorder<D3d12Snapshot>& draws() { return draws_; }

    void keepBarriers(const std::vector<D3d12BarrierRecord>& group);
    std::vector<std::vector<D3d12BarrierRecord>> barrierGroups() const;
    void keepBuild(const D3d12StructureBuild& build);
    std::vector<D3d12StructureBuild> builds() const;
    // The newest lists' breadcrumbs (at most 16).
    void keepBreadcrumbs(D3d12Breadcrumbs crumbs);
    std::vector<D3d12Breadcrumbs> breadcrumbs() const;
    // The test's side: the list kept `index`-th (oldest first) stopped after `finished`
    // of its operations, as a removed device's GPU would leave it.
    void scriptFinished(size_t index, uint32_t finished);

private:
    static constexpr size_t kLimit = 4096;
    Recorder<D3d12Snapshot> draws_;
    mutable std::mutex lock_;
    std::deque<std::vector<D3d12BarrierRecord>> barrierGroups_;
    std::deque<D3d12StructureBuild> builds_;
    std::deque<D3d12Breadcrumbs> breadcrumbs_;
};

} // namespace qv::plat::gfx
