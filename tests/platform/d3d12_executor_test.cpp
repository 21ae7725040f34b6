// The Direct3D 12 device's work run on Vulkan (lavapipe): root signatures made into
// pipeline layouts, descriptor tables read from the heaps as the list executes, root
// constants past the 128 bytes of push constants, root views, indirect dispatches with a
// count, storage textures written, read and copied out, and the device's own copies in order
// with the work; and typed buffer views read and written in their formats, and append
// buffers counting on from their counter's count, structured records packed as Direct3D
// packs them, and 1D textures loaded and sampled; and arrays without a bound sized to their
// tables, and volume views that start past their first slice; and a chain of dispatches
// ordered by the list's barriers, or by the executor where the list has none; and the layout
// each state a barrier moves a subresource to gives it; and memory the device shares with the
// host in place: an upload page written again once its fence passed, an image read back.
#include "d3d12_executor_rig.h"

#include "platform/events.h"
#include "platform/gfx/d3d12_newer_types.h"
#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/glslang_compiler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace qv::plat::gfx::test {
namespace {

class D3d12ExecutorRig : public D3d12VulkanRig {
public:
    explicit D3d12ExecutorRig(const D3d12Config& config = {}) : D3d12VulkanRig(config)
    {
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 8,
                                                  D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        EXPECT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
        increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    }

    ComPtr<ID3D12RootSignature> root(const std::vector<D3D12_ROOT_PARAMETER1>& parameters)
    {
        const std::vector<uint8_t> bytes = rootBlob(parameters);
        ComPtr<ID3D12RootSignature> out;
        EXPECT_EQ(device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&out)), S_OK);
        return out;
    }
    ComPtr<ID3D12PipelineState> compute(const std::string& source, ID3D12RootSignature* signature)
    {
        CompiledShader compiled;
        std::string reason;
        EXPECT_TRUE(compiler.compile({source, "main", "cs_5_0", {}, 0}, compiled, reason)) << reason;
        D3D12_COMPUTE_PIPELINE_STATE_DESC desc{};
        desc.pRootSignature = signature;
        desc.CS = {compiled.blob.data(), compiled.blob.size()};
        ComPtr<ID3D12PipelineState> out;
        EXPECT_EQ(device->CreateComputePipelineState(&desc, IID_PPV_ARGS(&out)), S_OK);
        return out;
    }
    // Sets the heap, the compute root signature and pipeline, and table 0 at the heap's
    // descriptor `first`.
    void bindTable(ID3D12RootSignature* signature, ID3D12PipelineState* pipeline, uint32_t first)
    {
        ID3D12DescriptorHeap* heaps[] = {heap.Get()};
        list->SetDescriptorHeaps(1, heaps);
        list->SetComputeRootSignature(signature);
        list->SetPipelineState(pipeline);
        list->SetComputeRootDescriptorTable(0, gpu(first));
    }
    // A structured view of `count` words at slot `index` of the heap.
    void structuredView(ID3D12Resource* buffer, uint32_t index, uint32_t count)
    {
        D3D12_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
        desc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        desc.Buffer = {0, count, 4, D3D12_BUFFER_SRV_FLAG_NONE};
        device->CreateShaderResourceView(buffer, &desc, cpu(index));
    }
    D3D12_CPU_DESCRIPTOR_HANDLE cpu(uint32_t index)
    {
        return {heap->GetCPUDescriptorHandleForHeapStart().ptr + index * increment};
    }
    D3D12_GPU_DESCRIPTOR_HANDLE gpu(uint32_t index)
    {
        return {heap->GetGPUDescriptorHandleForHeapStart().ptr + index * increment};
    }
    std::vector<uint32_t> words(ID3D12Resource* buffer, size_t count)
    {
        const std::vector<uint8_t> bytes = read(buffer, count * 4);
        std::vector<uint32_t> out(count);
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }

    GlslangCompiler compiler;
    ComPtr<ID3D12DescriptorHeap> heap;
    UINT increment = 0;
};

D3D12_ROOT_PARAMETER1 constantsParameter(uint32_t reg, uint32_t values)
{
    D3D12_ROOT_PARAMETER1 p{};
    p.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    p.Constants = {reg, 0, values};
    return p;
}

D3D12_ROOT_PARAMETER1 viewParameter(D3D12_ROOT_PARAMETER_TYPE type, uint32_t reg)
{
    D3D12_ROOT_PARAMETER1 p{};
    p.ParameterType = type;
    p.Descriptor = {reg, 0, D3D12_ROOT_DESCRIPTOR_FLAG_NONE};
    return p;
}

// A table of the ranges, visible to every stage.
D3D12_ROOT_PARAMETER1 tableParameter(const D3D12_DESCRIPTOR_RANGE1* ranges, UINT count)
{
    D3D12_ROOT_PARAMETER1 p{};
    p.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    p.DescriptorTable = {count, ranges};
    return p;
}

// Each thread writes what it read from the table, the large root-constant block, the
// small one, a byte-address buffer behind a root view and a constant buffer behind another,
// each at its own scale.
constexpr const char* kGather = R"(
StructuredBuffer<uint> input : register(t0);
ByteAddressBuffer extra : register(t1);
RWStructuredBuffer<uint> output : register(u0);
cbuffer Large : register(b0) { uint4 large[12]; };
cbuffer Small : register(b1) { uint4 small; };
cbuffer Viewed : register(b2) { uint4 viewed; };
[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    output[i] = viewed[i % 4] * 100000000 + input[i] * 100000 + large[i / 4][i % 4] * 1000 + small[i % 4] * 10 +
                extra.Load(4 * (i % 2));
}
)";

} // namespace

TEST(D3D12ExecutorTest, ATableRootConstantsAndRootViewsReachTheProgram)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    // The table's one range starts a descriptor into a table set two descriptors into
    // the heap: the program's t0 is the heap's descriptor 3.
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 1};
    D3D12_ROOT_PARAMETER1 table{};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {1, &range};
    const ComPtr<ID3D12RootSignature> root = rig.root(
        {table, constantsParameter(0, 48), viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0), constantsParameter(1, 4),
         viewParameter(D3D12_ROOT_PARAMETER_TYPE_SRV, 1), viewParameter(D3D12_ROOT_PARAMETER_TYPE_CBV, 2)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(kGather, root.Get());

    // The input reaches its default-heap buffer through the device's own copy in the list.
    std::vector<uint32_t> input(32), stale(32, 9);
    for (uint32_t i = 0; i < 32; ++i)
        input[i] = i + 1;
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 128);
    rig.write(upload.Get(), input.data(), 128);
    const ComPtr<ID3D12Resource> source = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 128);
    const ComPtr<ID3D12Resource> wrong = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 128);
    rig.write(wrong.Get(), stale.data(), 128);
    const uint32_t extraWords[2] = {3, 7};
    const ComPtr<ID3D12Resource> extra = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 64);
    rig.write(extra.Get(), extraWords, sizeof extraWords, 16);
    // The root constant buffer lies 256 bytes into its buffer, past a block it must not read.
    const uint32_t viewedWords[4] = {1, 2, 3, 4}, unviewed[4] = {9, 9, 9, 9};
    const ComPtr<ID3D12Resource> viewed = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 512);
    rig.write(viewed.Get(), unviewed, sizeof unviewed);
    rig.write(viewed.Get(), viewedWords, sizeof viewedWords, 256);
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 128,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 128);
    rig.structuredView(wrong.Get(), 3, 32);

    uint32_t large[48], small[4] = {5, 6, 7, 8};
    for (uint32_t i = 0; i < 48; ++i)
        large[i] = 40 + i;
    rig.list->CopyBufferRegion(source.Get(), 0, upload.Get(), 0, 128);
    ID3D12DescriptorHeap* heaps[] = {rig.heap.Get()};
    rig.list->SetDescriptorHeaps(1, heaps);
    rig.list->SetPipelineState(pipeline.Get());
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetComputeRootDescriptorTable(0, rig.gpu(2));
    rig.list->SetComputeRoot32BitConstants(1, 48, large, 0);
    rig.list->SetComputeRootUnorderedAccessView(2, output->GetGPUVirtualAddress());
    rig.list->SetComputeRoot32BitConstants(3, 4, small, 0);
    rig.list->SetComputeRootShaderResourceView(4, extra->GetGPUVirtualAddress() + 16);
    rig.list->SetComputeRootConstantBufferView(5, viewed->GetGPUVirtualAddress() + 256);
    rig.list->Dispatch(4, 1, 1);
    rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 128);
    // The heap is read when the list executes, not when it was recorded.
    rig.structuredView(source.Get(), 3, 32);
    rig.run();

    const std::vector<uint32_t> got = rig.words(readback.Get(), 32);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(got[i], viewedWords[i % 4] * 100000000 + (i + 1) * 100000 + (40 + i) * 1000 + small[i % 4] * 10 +
                              extraWords[i % 2])
            << i;
    EXPECT_EQ(rig.executor->executed(), 1u);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    // The 16-byte block fits the push constants; the 192-byte one goes through the ring.
    EXPECT_EQ(rig.executor->pushedBlocks(), 1u);
    EXPECT_EQ(rig.executor->ringBlocks(), 1u);
    // Once up, the input is the device's alone, and stays so when the device copies it out.
    EXPECT_FALSE(asResource(source.Get())->memory().backed());
    const uint64_t copiedBefore = rig.executor->copied();
    rig.list->CopyBufferRegion(readback.Get(), 0, source.Get(), 0, 128);
    rig.run();
    EXPECT_EQ(rig.words(readback.Get(), 32), input);
    EXPECT_EQ(rig.executor->copied(), copiedBefore + 1);
    EXPECT_FALSE(asResource(source.Get())->memory().backed());
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, TheObjectsAListsWorkUsesLiveUntilItRan)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    ComPtr<ID3D12RootSignature> root = rig.root({viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    ComPtr<ID3D12PipelineState> pipeline = rig.compute("RWByteAddressBuffer counts : register(u0);\n"
                                                       "[numthreads(1, 1, 1)] void main() { counts.Store(4, 7); }\n",
                                                       root.Get());
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 64,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 64);
    const ID3D12PipelineState* named = pipeline.Get();
    rig.list->SetPipelineState(pipeline.Get());
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetComputeRootUnorderedAccessView(0, output->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 64);
    // The caller lets go of the pipeline and the root signature before the list runs.
    const int64_t live = rig.config().tally->live();
    pipeline.Reset();
    root.Reset();
    EXPECT_EQ(rig.config().tally->live(), live) << "the list holds what its work uses";
    rig.run();

    EXPECT_EQ(rig.words(readback.Get(), 2), (std::vector<uint32_t>{0, 7}));
    EXPECT_EQ(rig.executor->executed(), 1u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    // Once run, the list holds them no more; the device's record of the work still names
    // the pipeline, and reaches nothing through its name.
    EXPECT_LT(rig.config().tally->live(), live);
    const auto records = rig.soft().work().draws().take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state.pipelineState, named);
    EXPECT_EQ(records[0].state.pipelineState.Get(), nullptr);
    EXPECT_TRUE(records[0].state.rootSignature);
}

TEST(D3D12ExecutorTest, APipelineMadeWhereOneLetGoStoodRunsItsOwnProgram)
{
    // Each pipeline state and root signature is made from programs compiled beforehand,
    // right after the last was let go, so the allocator gives them the addresses the last
    // had; the work must still run the programs the list set.
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);
    const std::vector<uint32_t> values{3, 5, 8, 3};
    std::vector<CompiledShader> programs(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string source = "RWByteAddressBuffer stored : register(u0);\n[numthreads(1, 1, 1)] void main() { "
                                   "stored.Store(0, " +
                                   std::to_string(values[i]) + "); }\n";
        std::string reason;
        ASSERT_TRUE(rig.compiler.compile({source, "main", "cs_5_0", {}, 0}, programs[i], reason)) << reason;
    }
    std::set<const void*> addresses;
    for (size_t i = 0; i < values.size(); ++i) {
        ComPtr<ID3D12RootSignature> root = rig.root({viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
        D3D12_COMPUTE_PIPELINE_STATE_DESC desc{};
        desc.pRootSignature = root.Get();
        desc.CS = {programs[i].blob.data(), programs[i].blob.size()};
        ComPtr<ID3D12PipelineState> pipeline;
        ASSERT_EQ(rig.device->CreateComputePipelineState(&desc, IID_PPV_ARGS(&pipeline)), S_OK);
        addresses.insert(pipeline.Get());
        // The second dispatch finds the pipeline the first made.
        for (int n = 0; n < 2; ++n) {
            rig.list->SetPipelineState(pipeline.Get());
            rig.list->SetComputeRootSignature(root.Get());
            rig.list->SetComputeRootUnorderedAccessView(0, output->GetGPUVirtualAddress());
            rig.list->Dispatch(1, 1, 1);
        }
        rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 16);
        rig.run();
        EXPECT_EQ(rig.words(readback.Get(), 1)[0], values[i]) << "the pipeline state made to store " << values[i];
    }
    EXPECT_EQ(rig.executor->executed(), 8u);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    if (addresses.size() == values.size())
        GTEST_SKIP() << "the allocator gave every pipeline state an address of its own (a sanitizer's keeps freed "
                        "memory back), so none stood where one had";
}

TEST(D3D12ExecutorTest, WhileItRunsTheWorkTheDeviceHasNoRayTracing)
{
    D3d12Config config;
    config.allOptionalFeatures = true;
    D3d12ExecutorRig rig(config);
    ASSERT_TRUE(rig.executor);
    const auto tier = [&rig] {
        D3D12_FEATURE_DATA_D3D12_OPTIONS5 options{};
        EXPECT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options, sizeof options), S_OK);
        return options.RaytracingTier;
    };
    // Ray-query programs cannot run on Vulkan here: the passes that need them see a device
    // without the tier, and a build is refused as on one.
    EXPECT_EQ(tier(), D3D12_RAYTRACING_TIER_NOT_SUPPORTED);
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.Inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    rig.list->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    ASSERT_EQ(rig.soft().messages().size(), 1u);
    EXPECT_EQ(rig.soft().messages()[0],
              "BuildRaytracingAccelerationStructure in the list '': the device has no ray tracing");
    // A device that records only has the tier its config gives.
    rig.scope.reset();
    EXPECT_EQ(tier(), D3D12_RAYTRACING_TIER_1_2);
}

TEST(D3D12ExecutorTest, WorkTheRootSignatureOrHeapsCannotFeedIsRefusedWithItsReason)
{
    static const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV,  1, 0, 0,
                                               D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    D3D12_ROOT_PARAMETER1 table{};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {1, &range};
    struct Case {
        const char* what;
        std::vector<D3D12_ROOT_PARAMETER1> parameters;
        std::function<void(D3d12ExecutorRig&)> set;
        const char* reason;
    };
    const Case cases[] = {
        {"no parameter for u0",
         {},
         [](D3d12ExecutorRig&) {},
         "the program's register u0 in space 0 (\"counts\") is in no parameter of the root signature"},
        {"u0 never set",
         {viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)},
         [](D3d12ExecutorRig&) {},
         "root parameter 0 (\"counts\") was never set"},
        {"a root view where no buffer is",
         {viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)},
         [](D3d12ExecutorRig& rig) { rig.list->SetComputeRootUnorderedAccessView(0, 0x10); },
         "\"counts\" names an address no buffer holds"},
        {"a table past the heap's end",
         {table},
         [](D3d12ExecutorRig& rig) { rig.list->SetComputeRootDescriptorTable(0, rig.gpu(8)); },
         "root parameter 0's table (\"counts\") lies in no heap that is set"},
        {"a table over an empty descriptor",
         {table},
         [](D3d12ExecutorRig& rig) { rig.list->SetComputeRootDescriptorTable(0, rig.gpu(5)); },
         "the descriptor for \"counts\" is not a buffer view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12RootSignature> root = rig.root(c.parameters);
        const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
            "RWByteAddressBuffer counts : register(u0);\n"
            "[numthreads(1, 1, 1)] void main() { counts.Store(0, 1); }\n",
            root.Get());
        ID3D12DescriptorHeap* heaps[] = {rig.heap.Get()};
        rig.list->SetDescriptorHeaps(1, heaps);
        rig.list->SetPipelineState(pipeline.Get());
        rig.list->SetComputeRootSignature(root.Get());
        c.set(rig);
        rig.list->Dispatch(1, 1, 1);
        rig.run();
        ASSERT_EQ(rig.soft().messages().size(), 1u);
        EXPECT_EQ(rig.soft().messages()[0], std::string("Dispatch in the list '' was not run: ") + c.reason);
        EXPECT_EQ(rig.executor->skipped(), 1u);
        EXPECT_EQ(rig.soft().refusedWork(), 1u);
    }
}

TEST(D3D12ExecutorTest, EveryRefusalOfTheSameWorkIsCountedAndKept)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12RootSignature> root = rig.root({});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
        "RWByteAddressBuffer counts : register(u0);\n"
        "[numthreads(1, 1, 1)] void main() { counts.Store(0, 1); }\n",
        root.Get());
    // Over two lists: the same call and reason, printed once, are each counted and kept.
    for (int list = 0; list < 2; ++list) {
        rig.list->SetName(list ? L"second" : L"first");
        rig.list->SetPipelineState(pipeline.Get());
        rig.list->SetComputeRootSignature(root.Get());
        for (int i = 0; i < 3; ++i)
            rig.list->Dispatch(1, 1, 1);
        rig.run();
    }
    EXPECT_EQ(rig.soft().refusedWork(), 6u);
    EXPECT_EQ(rig.executor->skipped(), 6u);
    ASSERT_EQ(rig.soft().messages().size(), 6u);
    EXPECT_EQ(rig.soft().messages()[5],
              "Dispatch in the list 'second' was not run: the program's register u0 in space 0 "
              "(\"counts\") is in no parameter of the root signature");
}

TEST(D3D12ExecutorTest, IndirectDispatchesRunTheCountTheirCountBufferHolds)
{
    struct Case {
        const char* what;
        uint32_t maxCommands;
        int32_t count; // -1: no count buffer
        uint32_t groups;
    };
    // Commands of 1, 2 and 4 groups of one thread, each adding one to the tally.
    const Case cases[] = {
        {"every command", 3, -1, 7},
        {"the count buffer's two", 3, 2, 3},
        {"the most, below the count", 1, 3, 1},
        {"a count of none", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12RootSignature> root = rig.root({viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
        const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
            "RWByteAddressBuffer tally : register(u0);\n"
            "[numthreads(1, 1, 1)] void main() { uint was; tally.InterlockedAdd(0, 1, was); }\n",
            root.Get());
        D3D12_INDIRECT_ARGUMENT_DESC argument{};
        argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH;
        const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{16, 1, &argument, 0};
        ComPtr<ID3D12CommandSignature> signature;
        ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);
        const uint32_t records[12] = {1, 1, 1, 0, 2, 1, 1, 0, 4, 1, 1, 0};
        const ComPtr<ID3D12Resource> arguments = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof records);
        rig.write(arguments.Get(), records, sizeof records);
        const ComPtr<ID3D12Resource> counts = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 16);
        rig.write(counts.Get(), &c.count, 4, 8);
        const ComPtr<ID3D12Resource> tally = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                        D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
        const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);

        rig.list->SetPipelineState(pipeline.Get());
        rig.list->SetComputeRootSignature(root.Get());
        rig.list->SetComputeRootUnorderedAccessView(0, tally->GetGPUVirtualAddress());
        rig.list->ExecuteIndirect(signature.Get(), c.maxCommands, arguments.Get(), 0,
                                  c.count < 0 ? nullptr : counts.Get(), 8);
        rig.list->CopyResource(readback.Get(), tally.Get());
        rig.run();
        EXPECT_EQ(rig.words(readback.Get(), 1)[0], c.groups);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorTest, EachExecutionSeesTheBytesOfItsTime)
{
    // A constant buffer in the upload heap stays mapped, as a ring of the host's; a table's
    // constant-buffer view reads it. Between executions the host writes it through the
    // pointer it kept, and the buffer it read from goes and another takes its address.
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    D3D12_ROOT_PARAMETER1 table{};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {1, &range};
    const ComPtr<ID3D12RootSignature> root = rig.root({table, viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute("cbuffer Frame : register(b0) { uint4 frame; };\n"
                                                             "RWByteAddressBuffer o : register(u0);\n"
                                                             "[numthreads(1, 1, 1)] void main()\n"
                                                             "{ o.Store4(0, frame); }\n",
                                                             root.Get());
    const ComPtr<ID3D12Resource> ring = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 512);
    uint32_t* mapped = nullptr;
    ASSERT_EQ(ring->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    D3D12_CONSTANT_BUFFER_VIEW_DESC view{ring->GetGPUVirtualAddress() + 256, 256};
    rig.device->CreateConstantBufferView(&view, rig.cpu(0));

    ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16,
                                               D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const auto runOnce = [&] {
        ID3D12DescriptorHeap* heaps[] = {rig.heap.Get()};
        rig.list->SetDescriptorHeaps(1, heaps);
        rig.list->SetPipelineState(pipeline.Get());
        rig.list->SetComputeRootSignature(root.Get());
        rig.list->SetComputeRootDescriptorTable(0, rig.gpu(0));
        rig.list->SetComputeRootUnorderedAccessView(1, output->GetGPUVirtualAddress());
        rig.list->Dispatch(1, 1, 1);
        rig.run();
        return rig.words(output.Get(), 4);
    };
    const uint32_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
    std::memcpy(mapped + 64, first, 16);
    EXPECT_EQ(runOnce(), std::vector<uint32_t>(first, first + 4));
    std::memcpy(mapped + 64, second, 16);
    EXPECT_EQ(runOnce(), std::vector<uint32_t>(second, second + 4));

    // The output goes; a new one written by the host before its first use is read as it is.
    output.Reset();
    output = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    std::memcpy(mapped + 64, first, 16);
    EXPECT_EQ(runOnce(), std::vector<uint32_t>(first, first + 4));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, IndirectCommandsSetTheirOwnRootConstantsAndViews)
{
    struct Case {
        const char* what;
        uint32_t stride;
        uint32_t tally;      // what the commands add up to
        const char* refusal; // null: run
    };
    // Each command sets how much its groups add, the tally it adds to, and its groups.
    const Case cases[] = {
        {"commands of 24 bytes", 24, 3 * 1 + 5 * 2, nullptr},
        {"a stride shorter than the arguments", 20, 0,
         "ExecuteIndirect in the list '' was not run: command 0 reaches past its stride or the end of the unnamed "
         "resource at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12RootSignature> root = rig.root(
            {viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0), constantsParameter(0, 1)});
        const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
            "cbuffer Step : register(b0) { uint step; };\n"
            "RWByteAddressBuffer tally : register(u0);\n"
            "[numthreads(1, 1, 1)] void main() { uint was; tally.InterlockedAdd(0, step, was); }\n",
            root.Get());
        D3D12_INDIRECT_ARGUMENT_DESC arguments[3] = {};
        arguments[0].Type = D3D12_INDIRECT_ARGUMENT_TYPE_CONSTANT;
        arguments[0].Constant = {1, 0, 1};
        arguments[1].Type = D3D12_INDIRECT_ARGUMENT_TYPE_UNORDERED_ACCESS_VIEW;
        arguments[1].UnorderedAccessView.RootParameterIndex = 0;
        arguments[2].Type = D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH;
        const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{c.stride, 3, arguments, 0};
        ComPtr<ID3D12CommandSignature> signature;
        ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, root.Get(), IID_PPV_ARGS(&signature)), S_OK);

        const ComPtr<ID3D12Resource> tally = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                        D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
        const ComPtr<ID3D12Resource> elsewhere = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                            D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
        const uint64_t address = tally->GetGPUVirtualAddress();
        std::vector<uint8_t> records(48);
        const auto command = [&](uint32_t i, uint32_t step, uint32_t groups) {
            const uint32_t words[4] = {step, 0, 0, 0};
            std::memcpy(records.data() + i * c.stride, words, 4);
            std::memcpy(records.data() + i * c.stride + 4, &address, 8);
            const uint32_t dispatch[3] = {groups, 1, 1};
            std::memcpy(records.data() + i * c.stride + 12, dispatch, 12);
        };
        command(0, 3, 1);
        command(1, 5, 2);
        const ComPtr<ID3D12Resource> argumentBuffer = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, records.size());
        rig.write(argumentBuffer.Get(), records.data(), records.size());
        const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);

        rig.list->SetPipelineState(pipeline.Get());
        rig.list->SetComputeRootSignature(root.Get());
        // The list's own view is replaced by each command's.
        rig.list->SetComputeRootUnorderedAccessView(0, elsewhere->GetGPUVirtualAddress());
        rig.list->ExecuteIndirect(signature.Get(), 2, argumentBuffer.Get(), 0, nullptr, 0);
        rig.list->CopyResource(readback.Get(), tally.Get());
        rig.run();
        EXPECT_EQ(rig.words(readback.Get(), 1)[0], c.tally);
        if (c.refusal) {
            ASSERT_EQ(rig.soft().messages().size(), 1u);
            EXPECT_EQ(rig.soft().messages()[0].rfind(c.refusal, 0), 0u) << rig.soft().messages()[0];
        } else {
            EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
        }
    }
}

TEST(D3D12ExecutorTest, AnIndirectCountWrittenByEarlierWorkIsReadAfterIt)
{
    // One dispatch writes the count, the next executes indirectly with it: the count is read
    // on the host once the work that wrote it is done, in the same list.
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12RootSignature> root = rig.root({viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> writer = rig.compute(
        "RWByteAddressBuffer counts : register(u0);\n"
        "[numthreads(1, 1, 1)] void main() { counts.Store(4, 2); }\n",
        root.Get());
    const ComPtr<ID3D12PipelineState> adder = rig.compute(
        "RWByteAddressBuffer tally : register(u0);\n"
        "[numthreads(1, 1, 1)] void main() { uint was; tally.InterlockedAdd(0, 1, was); }\n",
        root.Get());
    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH;
    const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{12, 1, &argument, 0};
    ComPtr<ID3D12CommandSignature> signature;
    ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);
    const uint32_t records[9] = {1, 1, 1, 10, 1, 1, 100, 1, 1};
    const ComPtr<ID3D12Resource> arguments = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof records);
    rig.write(arguments.Get(), records, sizeof records);
    const ComPtr<ID3D12Resource> counts = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> tally = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                    D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);

    // Work the host never reads stays on the device.
    const ComPtr<ID3D12Resource> bystander = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                        D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);

    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetPipelineState(adder.Get());
    rig.list->SetComputeRootUnorderedAccessView(0, bystander->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    rig.list->SetPipelineState(writer.Get());
    rig.list->SetComputeRootUnorderedAccessView(0, counts->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    rig.list->SetPipelineState(adder.Get());
    rig.list->SetComputeRootUnorderedAccessView(0, tally->GetGPUVirtualAddress());
    rig.list->ExecuteIndirect(signature.Get(), 3, arguments.Get(), 0, counts.Get(), 4);
    rig.run();
    EXPECT_EQ(rig.executor->broughtBack(), 1u) << "the count alone is read on the host";
    rig.list->CopyResource(readback.Get(), tally.Get());
    rig.run();
    EXPECT_EQ(rig.words(readback.Get(), 1)[0], 11u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

namespace {
// Each thread paints its texel, marks a texel of a lower level of another texture and
// doubles a texel the host gave; the second program sums the painted rows it reads as a
// texture.
constexpr const char* kPaint = R"(
RWTexture2D<float4> paint : register(u0);
RWTexture2D<uint> marks : register(u1);
RWTexture2D<float> steps : register(u2);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    paint[id.xy] = float4(id.x, id.y, id.x + id.y, 15) / 255.0;
    marks[id.xy] = id.x * 16 + id.y;
    steps[id.xy] = steps[id.xy] * 2.0 + 1.0;
}
)";
constexpr const char* kRows = R"(
Texture2D<float4> painted : register(t0);
RWStructuredBuffer<uint> sums : register(u0);
[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint sum = 0;
    for (int x = 0; x < 8; ++x)
        sum += uint(round(painted.Load(int3(x, id.x, 0)).b * 255.0));
    sums[id.x] = sum;
}
)";

D3D12_ROOT_PARAMETER1 tableParameter(const D3D12_DESCRIPTOR_RANGE1& range)
{
    D3D12_ROOT_PARAMETER1 p{};
    p.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    p.DescriptorTable = {1, &range};
    return p;
}

// A footprint of an 8 x 8 level of the format, rows 256 bytes apart.
D3D12_TEXTURE_COPY_LOCATION footprint(ID3D12Resource* buffer, DXGI_FORMAT format)
{
    D3D12_TEXTURE_COPY_LOCATION at{buffer, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    at.PlacedFootprint = {0, {format, 8, 8, 1, 256}};
    return at;
}

D3D12_TEXTURE_COPY_LOCATION subresource(ID3D12Resource* texture, UINT index)
{
    D3D12_TEXTURE_COPY_LOCATION at{texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    at.SubresourceIndex = index;
    return at;
}

} // namespace

TEST(D3D12ExecutorTest, StorageTexturesAreWrittenReadByTheNextWorkAndCopiedOutExactly)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 writes{D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 3, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const D3D12_DESCRIPTOR_RANGE1 reads{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const ComPtr<ID3D12RootSignature> paintRoot = rig.root({tableParameter(writes)});
    const ComPtr<ID3D12RootSignature> rowsRoot = rig.root(
        {tableParameter(reads), viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> paint = rig.compute(kPaint, paintRoot.Get());
    const ComPtr<ID3D12PipelineState> rows = rig.compute(kRows, rowsRoot.Get());

    const auto texture = [&](uint32_t side, DXGI_FORMAT format, uint16_t levels) {
        return rig.make(D3D12_HEAP_TYPE_DEFAULT,
                        textureDesc12(side, side, format, levels, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS),
                        D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
    };
    const ComPtr<ID3D12Resource> colours = texture(8, DXGI_FORMAT_R8G8B8A8_UNORM, 1);
    const ComPtr<ID3D12Resource> marks = texture(16, DXGI_FORMAT_R8_UINT, 2); // its second level is written
    const ComPtr<ID3D12Resource> steps = texture(8, DXGI_FORMAT_R32_FLOAT, 1);
    D3D12_UNORDERED_ACCESS_VIEW_DESC view{};
    view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
    rig.device->CreateUnorderedAccessView(colours.Get(), nullptr, nullptr, rig.cpu(0));
    view.Format = DXGI_FORMAT_R8_UINT;
    view.Texture2D.MipSlice = 1;
    rig.device->CreateUnorderedAccessView(marks.Get(), nullptr, &view, rig.cpu(1));
    rig.device->CreateUnorderedAccessView(steps.Get(), nullptr, nullptr, rig.cpu(2));
    rig.device->CreateShaderResourceView(colours.Get(), nullptr, rig.cpu(3));

    // The steps start as the host's texels, copied in by the list.
    std::vector<float> given(64 * 8, 0.0f); // rows 256 bytes apart
    for (uint32_t i = 0; i < 64; ++i)
        given[(i / 8) * 64 + i % 8] = float(i) * 0.25f;
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 8 * 256);
    rig.write(upload.Get(), given.data(), 8 * 256);
    const D3D12_TEXTURE_COPY_LOCATION from = footprint(upload.Get(), DXGI_FORMAT_R32_FLOAT);
    const D3D12_TEXTURE_COPY_LOCATION into = subresource(steps.Get(), 0);
    rig.list->CopyTextureRegion(&into, 0, 0, 0, &from, nullptr);

    const ComPtr<ID3D12Resource> sums = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 32,
                                                   D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    rig.bindTable(paintRoot.Get(), paint.Get(), 0);
    rig.list->Dispatch(1, 1, 1);
    rig.list->SetComputeRootSignature(rowsRoot.Get());
    rig.list->SetPipelineState(rows.Get());
    rig.list->SetComputeRootDescriptorTable(0, rig.gpu(3));
    rig.list->SetComputeRootUnorderedAccessView(1, sums->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);

    struct Out {
        ID3D12Resource* texture;
        UINT index;
        DXGI_FORMAT format;
        ComPtr<ID3D12Resource> readback;
    };
    Out outs[] = {{colours.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM, {}},
                  {marks.Get(), 1, DXGI_FORMAT_R8_UINT, {}},
                  {steps.Get(), 0, DXGI_FORMAT_R32_FLOAT, {}}};
    for (Out& o : outs) {
        o.readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 8 * 256);
        const D3D12_TEXTURE_COPY_LOCATION to = footprint(o.readback.Get(), o.format);
        const D3D12_TEXTURE_COPY_LOCATION level = subresource(o.texture, o.index);
        rig.list->CopyTextureRegion(&to, 0, 0, 0, &level, nullptr);
    }
    const ComPtr<ID3D12Resource> sumsBack = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
    rig.list->CopyResource(sumsBack.Get(), sums.Get());
    rig.run();

    const std::vector<uint8_t> painted = rig.read(outs[0].readback.Get(), 8 * 256);
    const std::vector<uint8_t> marked = rig.read(outs[1].readback.Get(), 8 * 256);
    const std::vector<uint8_t> doubled = rig.read(outs[2].readback.Get(), 8 * 256);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* texel = painted.data() + y * 256 + x * 4;
            EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4),
                      (std::vector<uint8_t>{uint8_t(x), uint8_t(y), uint8_t(x + y), 15}))
                << x << ", " << y;
            EXPECT_EQ(marked[y * 256 + x], x * 16 + y) << x << ", " << y;
            float step = 0;
            std::memcpy(&step, doubled.data() + y * 256 + x * 4, 4);
            EXPECT_EQ(step, float(y * 8 + x) * 0.5f + 1.0f) << x << ", " << y;
        }
    const std::vector<uint32_t> rowSums = rig.words(sumsBack.Get(), 8);
    for (uint32_t y = 0; y < 8; ++y)
        EXPECT_EQ(rowSums[y], 8 * y + 28) << "row " << y << " read as a texture after it was written";
    EXPECT_EQ(rig.executor->executed(), 2u);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, AVolumeAndASliceOfAnArrayAreWrittenAsStorageTextures)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 2, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(range)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(R"(
RWTexture3D<float4> volume : register(u0);
RWTexture2DArray<uint> layers : register(u1);
[numthreads(4, 4, 4)]
void main(uint3 id : SV_DispatchThreadID)
{
    volume[id] = float4(id, 1);
    if (id.z == 0)
        layers[uint3(id.xy, 0)] = 10 * id.y + id.x + 1;
}
)",
                                                             root.Get());
    const D3D12_RESOURCE_DESC1 volumeDesc = volumeDesc12(4, 4, 4, DXGI_FORMAT_R16G16B16A16_FLOAT,
                                                         D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> volume = rig.make(D3D12_HEAP_TYPE_DEFAULT, volumeDesc,
                                                   D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
    D3D12_RESOURCE_DESC1 layersDesc = textureDesc12(4, 4, DXGI_FORMAT_R32_UINT, 1,
                                                    D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    layersDesc.DepthOrArraySize = 3;
    const ComPtr<ID3D12Resource> layers = rig.make(D3D12_HEAP_TYPE_DEFAULT, layersDesc,
                                                   D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
    rig.device->CreateUnorderedAccessView(volume.Get(), nullptr, nullptr, rig.cpu(0));
    D3D12_UNORDERED_ACCESS_VIEW_DESC slice{};
    slice.Format = DXGI_FORMAT_R32_UINT;
    slice.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
    slice.Texture2DArray = {0, 1, 1, 0}; // the middle layer alone
    rig.device->CreateUnorderedAccessView(layers.Get(), nullptr, &slice, rig.cpu(1));

    rig.bindTable(root.Get(), pipeline.Get(), 0);
    rig.list->Dispatch(1, 1, 1);
    const ComPtr<ID3D12Resource> volumeBack = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16 * 256);
    D3D12_TEXTURE_COPY_LOCATION to{volumeBack.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    to.PlacedFootprint = {0, {DXGI_FORMAT_R16G16B16A16_FLOAT, 4, 4, 4, 256}};
    const D3D12_TEXTURE_COPY_LOCATION from = subresource(volume.Get(), 0);
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    std::vector<ComPtr<ID3D12Resource>> layerBacks;
    for (UINT layer = 0; layer < 3; ++layer) {
        layerBacks.push_back(rig.buffer(D3D12_HEAP_TYPE_READBACK, 4 * 256));
        D3D12_TEXTURE_COPY_LOCATION into{layerBacks.back().Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        into.PlacedFootprint = {0, {DXGI_FORMAT_R32_UINT, 4, 4, 1, 256}};
        const D3D12_TEXTURE_COPY_LOCATION level = subresource(layers.Get(), layer);
        rig.list->CopyTextureRegion(&into, 0, 0, 0, &level, nullptr);
    }
    rig.run();

    const std::vector<uint8_t> texels = rig.read(volumeBack.Get(), 16 * 256);
    // Half floats of 0, 1, 2 and 3.
    const uint16_t halves[4] = {0x0000, 0x3C00, 0x4000, 0x4200};
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint16_t got[4];
                std::memcpy(got, texels.data() + (z * 4 + y) * 256 + x * 8, 8);
                EXPECT_EQ(std::vector<uint16_t>(got, got + 4),
                          (std::vector<uint16_t>{halves[x], halves[y], halves[z], halves[1]}))
                    << x << ", " << y << ", " << z;
            }
    for (uint32_t layer = 0; layer < 3; ++layer) {
        const std::vector<uint8_t> bytes = rig.read(layerBacks[layer].Get(), 4 * 256);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t got = 0;
                std::memcpy(&got, bytes.data() + y * 256 + x * 4, 4);
                EXPECT_EQ(got, layer == 1 ? 10 * y + x + 1 : 0u) << "layer " << layer << " at " << x << ", " << y;
            }
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, AVolumeViewStartingPastItsFirstSliceReadsAndWritesFromThatSlice)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(range)});
    // The whole volume's texels are set to their slice plus one; then, through a view of
    // slices 2 and 3, each texel of the view's two slices gains 100 and its own slice's 10.
    const ComPtr<ID3D12PipelineState> fill = rig.compute(R"(
RWTexture3D<float> volume : register(u0);
[numthreads(4, 4, 4)]
void main(uint3 id : SV_DispatchThreadID)
{
    volume[id] = id.z + 1;
}
)",
                                                         root.Get());
    const ComPtr<ID3D12PipelineState> add = rig.compute(R"(
RWTexture3D<float> volume : register(u0);
[numthreads(4, 4, 2)]
void main(uint3 id : SV_DispatchThreadID)
{
    volume[id] = volume[id] + 100 + 10 * id.z;
}
)",
                                                        root.Get());
    const ComPtr<ID3D12Resource> volume = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        volumeDesc12(4, 4, 4, DXGI_FORMAT_R32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS),
        D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
    rig.device->CreateUnorderedAccessView(volume.Get(), nullptr, nullptr, rig.cpu(0));
    D3D12_UNORDERED_ACCESS_VIEW_DESC part{};
    part.Format = DXGI_FORMAT_R32_FLOAT;
    part.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
    part.Texture3D = {0, 2, 2};
    rig.device->CreateUnorderedAccessView(volume.Get(), nullptr, &part, rig.cpu(1));
    rig.bindTable(root.Get(), fill.Get(), 0);
    rig.list->Dispatch(1, 1, 1);
    rig.bindTable(root.Get(), add.Get(), 1);
    rig.list->Dispatch(1, 1, 1);
    const ComPtr<ID3D12Resource> back = rig.buffer(D3D12_HEAP_TYPE_READBACK, 4 * 4 * 256);
    D3D12_TEXTURE_COPY_LOCATION to{back.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    to.PlacedFootprint = {0, {DXGI_FORMAT_R32_FLOAT, 4, 4, 4, 256}};
    const D3D12_TEXTURE_COPY_LOCATION from = subresource(volume.Get(), 0);
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    rig.run();

    const std::vector<uint8_t> bytes = rig.read(back.Get(), 4 * 4 * 256);
    const float expected[4] = {1, 2, 103, 114};
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                float got = 0;
                std::memcpy(&got, bytes.data() + (z * 4 + y) * 256 + x * 4, 4);
                EXPECT_EQ(got, expected[z]) << x << ", " << y << ", " << z;
            }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, NullViewsReadZerosAndTakeNoWrites)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    if (!rig.executor->device().nullDescriptors())
        GTEST_SKIP() << "the Vulkan device has no null descriptors";
    const D3D12_DESCRIPTOR_RANGE1 ranges[2] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 2, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 1, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 2},
    };
    D3D12_ROOT_PARAMETER1 table{};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {2, ranges};
    const ComPtr<ID3D12RootSignature> root = rig.root({table, viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(R"(
Texture2D<float4> none : register(t0);
StructuredBuffer<uint> nothing : register(t1);
RWTexture2D<float4> nowhere : register(u1);
RWStructuredBuffer<uint> results : register(u0);
[numthreads(1, 1, 1)]
void main()
{
    nowhere[uint2(0, 0)] = float4(1, 1, 1, 1);
    results[0] = asuint(none.Load(int3(0, 0, 0)).x) + 1;
    results[1] = nothing[3] + 2;
    results[2] = asuint(nowhere[uint2(0, 0)].x) + 3;
}
)",
                                                             root.Get());
    D3D12_SHADER_RESOURCE_VIEW_DESC texture{};
    texture.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    texture.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    texture.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    rig.device->CreateShaderResourceView(nullptr, &texture, rig.cpu(0));
    D3D12_SHADER_RESOURCE_VIEW_DESC buffer{};
    buffer.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    buffer.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    buffer.Buffer = {0, 4, 4, D3D12_BUFFER_SRV_FLAG_NONE};
    rig.device->CreateShaderResourceView(nullptr, &buffer, rig.cpu(1));
    D3D12_UNORDERED_ACCESS_VIEW_DESC writes{};
    writes.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    writes.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
    rig.device->CreateUnorderedAccessView(nullptr, nullptr, &writes, rig.cpu(2));

    const ComPtr<ID3D12Resource> results = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 16,
                                                      D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);
    rig.bindTable(root.Get(), pipeline.Get(), 0);
    rig.list->SetComputeRootUnorderedAccessView(1, results->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    rig.list->CopyResource(readback.Get(), results.Get());
    rig.run();
    EXPECT_EQ(rig.words(readback.Get(), 3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, AStorageTextureWithoutAReadWriteViewOrUnorderedAccessIsRefused)
{
    struct Case {
        const char* what;
        bool readWriteView, unordered;
        const char* reason;
    };
    const Case cases[] = {
        {"a shader-resource view", false, true, "the descriptor for \"marks\" is not a read-write texture view"},
        {"a texture made without unordered access", true, false,
         "\"marks\" writes 'plain', which was not made for unordered access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV,  1, 0, 0,
                                            D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
        const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(range)});
        const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
            "RWTexture2D<uint> marks : register(u0);\n"
            "[numthreads(1, 1, 1)] void main() { marks[uint2(0, 0)] = 1; }\n",
            root.Get());
        const ComPtr<ID3D12Resource> texture = rig.make(
            D3D12_HEAP_TYPE_DEFAULT,
            textureDesc12(4, 4, DXGI_FORMAT_R8_UINT, 1,
                          c.unordered ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE),
            D3D12_BARRIER_LAYOUT_COMMON);
        texture->SetName(L"plain");
        if (c.readWriteView)
            rig.device->CreateUnorderedAccessView(texture.Get(), nullptr, nullptr, rig.cpu(0));
        else
            rig.device->CreateShaderResourceView(texture.Get(), nullptr, rig.cpu(0));
        rig.bindTable(root.Get(), pipeline.Get(), 0);
        rig.list->Dispatch(1, 1, 1);
        rig.run();
        ASSERT_FALSE(rig.soft().messages().empty());
        EXPECT_EQ(rig.soft().messages().back(), std::string("Dispatch in the list '' was not run: ") + c.reason);
        EXPECT_EQ(rig.executor->skipped(), 1u);
    }
}

// Runs the program over a table of t0 and u0 once: the input's bytes read through a buffer
// view of the format and range, the output written through one of its own; gives the
// output's first 64 bytes, and checks that the work ran.
std::vector<uint8_t> runOverBufferViews(const std::string& program, const std::vector<uint8_t>& input,
                                        DXGI_FORMAT readFormat, const D3D12_BUFFER_SRV& read, DXGI_FORMAT writtenFormat,
                                        const D3D12_BUFFER_UAV& written)
{
    D3d12ExecutorRig rig;
    EXPECT_TRUE(rig.executor);
    if (!rig.executor)
        return {};
    const D3D12_DESCRIPTOR_RANGE1 ranges[] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 1},
    };
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(ranges, 2)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(program, root.Get());
    const ComPtr<ID3D12Resource> source = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 256);
    rig.write(source.Get(), input.data(), input.size());
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 256,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 256);
    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = readFormat;
    srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srv.Buffer = read;
    rig.device->CreateShaderResourceView(source.Get(), &srv, rig.cpu(0));
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
    uav.Format = writtenFormat;
    uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    uav.Buffer = written;
    rig.device->CreateUnorderedAccessView(output.Get(), nullptr, &uav, rig.cpu(1));
    rig.bindTable(root.Get(), pipeline.Get(), 0);
    rig.list->Dispatch(1, 1, 1);
    rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 256);
    rig.run();
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    return rig.read(readback.Get(), 64);
}

TEST(D3D12ExecutorTest, TypedBufferViewsReadAndWriteTheirFormatFromTheirFirstElement)
{
    // t0 reads RGBA8 texels from the second on, u0 writes 32-bit words from the third on.
    const std::vector<uint8_t> bytes = runOverBufferViews(
        "Buffer<float4> texels : register(t0);\n"
        "RWBuffer<uint> words : register(u0);\n"
        "[numthreads(4, 1, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "    uint4 v = uint4(texels[id.x] * 255.0 + 0.5);\n"
        "    words[id.x] = v.x + v.y * 1000 + v.z * 1000000 + (v.w == 255 ? 1000000000 : 0);\n"
        "}\n",
        {9, 9, 9, 9, 1, 2, 3, 255, 10, 20, 30, 255, 100, 110, 120, 255, 200, 210, 220, 0}, DXGI_FORMAT_R8G8B8A8_UNORM,
        {1, 4, 0, D3D12_BUFFER_SRV_FLAG_NONE}, DXGI_FORMAT_R32_UINT, {2, 4, 0, 0, D3D12_BUFFER_UAV_FLAG_NONE});
    ASSERT_EQ(bytes.size(), 64u);
    std::vector<uint32_t> words(6);
    std::memcpy(words.data(), bytes.data(), 24);
    EXPECT_EQ(words, (std::vector<uint32_t>{0, 0, 1003002001, 1030020010, 1120110100, 220210200}));
}

TEST(D3D12ExecutorTest, AnAppendBufferCountsOnFromItsCounterResourcesCount)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(&range, 1)});
    // The odd threads of eight append three times their number.
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
        "AppendStructuredBuffer<uint> kept : register(u0);\n"
        "[numthreads(8, 1, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "    if (id.x % 2 == 1) kept.Append(id.x * 3);\n"
        "}\n",
        root.Get());
    const ComPtr<ID3D12Resource> records = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 64,
                                                      D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> counter = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 256,
                                                      D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    // The count starts at 5, 16 bytes into its buffer.
    const uint32_t start[4] = {77, 77, 77, 77}, five = 5;
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 256);
    rig.write(upload.Get(), start, sizeof start);
    rig.write(upload.Get(), &five, 4, 16);
    const ComPtr<ID3D12Resource> readRecords = rig.buffer(D3D12_HEAP_TYPE_READBACK, 64);
    const ComPtr<ID3D12Resource> readCounter = rig.buffer(D3D12_HEAP_TYPE_READBACK, 256);
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
    uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    uav.Buffer = {0, 16, 4, 16, D3D12_BUFFER_UAV_FLAG_NONE};
    rig.device->CreateUnorderedAccessView(records.Get(), counter.Get(), &uav, rig.cpu(0));
    rig.list->CopyBufferRegion(counter.Get(), 0, upload.Get(), 0, 256);
    rig.bindTable(root.Get(), pipeline.Get(), 0);
    rig.list->Dispatch(1, 1, 1);
    rig.list->CopyBufferRegion(readRecords.Get(), 0, records.Get(), 0, 64);
    rig.list->CopyBufferRegion(readCounter.Get(), 0, counter.Get(), 0, 256);
    rig.run();
    EXPECT_EQ(rig.words(readCounter.Get(), 5), (std::vector<uint32_t>{77, 77, 77, 77, 9}));
    std::vector<uint32_t> appended = rig.words(readRecords.Get(), 16);
    EXPECT_EQ(std::vector<uint32_t>(appended.begin(), appended.begin() + 5), std::vector<uint32_t>(5, 0));
    std::sort(appended.begin() + 5, appended.begin() + 9);
    EXPECT_EQ(std::vector<uint32_t>(appended.begin() + 5, appended.begin() + 9), (std::vector<uint32_t>{3, 9, 15, 21}));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, StructuredRecordsAreReadAndWrittenAsDirect3DPacksThem)
{
    // Records of 28 bytes in, of 16 out ({float, float3}: the float3 four bytes in).
    std::vector<float> input(21);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(i + 1);
    std::vector<uint8_t> inputBytes(input.size() * 4);
    std::memcpy(inputBytes.data(), input.data(), inputBytes.size());
    const std::vector<uint8_t> bytes = runOverBufferViews(
        "struct In { float3 a; float b; float3 c; };\n"
        "struct Out { float sum; float3 mixed; };\n"
        "StructuredBuffer<In> ins : register(t0);\n"
        "RWStructuredBuffer<Out> outs : register(u0);\n"
        "[numthreads(3, 1, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "    In r = ins[id.x];\n"
        "    Out o;\n"
        "    o.sum = r.a.x + r.a.y + r.a.z + r.b + r.c.x + r.c.y + r.c.z;\n"
        "    o.mixed = float3(r.a.x, r.b, r.c.z);\n"
        "    outs[id.x] = o;\n"
        "}\n",
        inputBytes, DXGI_FORMAT_UNKNOWN, {0, 3, 28, D3D12_BUFFER_SRV_FLAG_NONE}, DXGI_FORMAT_UNKNOWN,
        {0, 3, 16, 0, D3D12_BUFFER_UAV_FLAG_NONE});
    ASSERT_EQ(bytes.size(), 64u);
    // Record r holds 7r + 1 to 7r + 7: its sum is 49r + 28.
    std::vector<float> got(12);
    std::memcpy(got.data(), bytes.data(), 48);
    EXPECT_EQ(got, (std::vector<float>{28, 1, 4, 7, 77, 8, 11, 14, 126, 15, 18, 21}));
}

TEST(D3D12ExecutorTest, AnArrayWithoutABoundReadsEveryViewItsTableHoldsAndNullsWhereItHoldsNone)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    if (!rig.executor->device().nullDescriptors())
        GTEST_SKIP() << "the Vulkan device has no null descriptors";
    // u0 at the table's start, the unbounded array of t0 on from its second descriptor; the
    // first `reads` threads each write the first word of their list.
    const D3D12_DESCRIPTOR_RANGE1 ranges[] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, UINT_MAX, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 1},
    };
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(ranges, 2), constantsParameter(0, 1)});
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(R"(
Buffer<uint> lists[] : register(t0);
RWStructuredBuffer<uint> firsts : register(u0);
cbuffer Reads : register(b0) { uint reads; };
[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    firsts[id.x] = id.x < reads ? lists[id.x][0] : 99;
}
)",
                                                             root.Get());
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 32,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
    uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    uav.Buffer = {0, 8, 4, 0, D3D12_BUFFER_UAV_FLAG_NONE};
    rig.device->CreateUnorderedAccessView(output.Get(), nullptr, &uav, rig.cpu(0));
    std::vector<ComPtr<ID3D12Resource>> lists;
    const auto list = [&](uint32_t slot, uint32_t first) {
        lists.push_back(rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 16));
        rig.write(lists.back().Get(), &first, 4);
        D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
        srv.Format = DXGI_FORMAT_R32_UINT;
        srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
        srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        srv.Buffer = {0, 4, 0, D3D12_BUFFER_SRV_FLAG_NONE};
        rig.device->CreateShaderResourceView(lists.back().Get(), &srv, rig.cpu(slot));
    };
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
    const auto dispatch = [&](uint32_t reads) {
        rig.bindTable(root.Get(), pipeline.Get(), 0);
        rig.list->SetComputeRoot32BitConstants(1, 1, &reads, 0);
        rig.list->Dispatch(1, 1, 1);
        rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 32);
        rig.run();
        return rig.words(readback.Get(), 8);
    };
    // The heap's slots 1, 2 and 4 hold lists, slot 3 none: the array is sized to four.
    list(1, 11);
    list(2, 22);
    list(4, 44);
    EXPECT_EQ(dispatch(4), (std::vector<uint32_t>{11, 22, 0, 44, 99, 99, 99, 99}));
    // Slot 6 written too: the array reaches it, the slot before it still read as none.
    list(6, 66);
    EXPECT_EQ(dispatch(6), (std::vector<uint32_t>{11, 22, 0, 44, 0, 66, 99, 99}));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, A1DTextureIsLoadedAndSampledAlongItsGradient)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 textures{D3D12_DESCRIPTOR_RANGE_TYPE_SRV,  1, 0, 0,
                                           D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const D3D12_DESCRIPTOR_RANGE1 samplers{D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 1, 0, 0,
                                           D3D12_DESCRIPTOR_RANGE_FLAG_NONE,    0};
    const ComPtr<ID3D12RootSignature> root = rig.root(
        {tableParameter(&textures, 1), tableParameter(&samplers, 1), viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    // Four texels of red 0, 85, 170 and 255: eight threads load texel i % 4, and sample
    // linearly at (i + 0.5) / 8, a quarter of a texel before or after a texel's centre.
    const ComPtr<ID3D12PipelineState> pipeline = rig.compute(
        "Texture1D<float4> ramp : register(t0);\n"
        "SamplerState linearClamp : register(s0);\n"
        "RWStructuredBuffer<float2> outs : register(u0);\n"
        "[numthreads(8, 1, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "    outs[id.x] = float2(ramp.Load(int2(id.x % 4, 0)).x * 255.0,\n"
        "                        ramp.SampleLevel(linearClamp, (id.x + 0.5) / 8.0, 0).x * 255.0);\n"
        "}\n",
        root.Get());
    D3D12_RESOURCE_DESC1 desc = textureDesc12(4, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE1D;
    const ComPtr<ID3D12Resource> texture = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_COPY_DEST);
    const uint8_t texels[16] = {0, 0, 0, 255, 85, 0, 0, 255, 170, 0, 0, 255, 255, 0, 0, 255};
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 256);
    rig.write(upload.Get(), texels, sizeof texels);
    D3D12_TEXTURE_COPY_LOCATION to{texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION from{upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    from.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, 1, 256}};
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    rig.device->CreateShaderResourceView(texture.Get(), nullptr, rig.cpu(0));
    ComPtr<ID3D12DescriptorHeap> samplerHeap;
    const D3D12_DESCRIPTOR_HEAP_DESC samplerDesc{D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 1,
                                                 D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&samplerDesc, IID_PPV_ARGS(&samplerHeap)), S_OK);
    D3D12_SAMPLER_DESC linear{};
    linear.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
    linear.AddressU = linear.AddressV = linear.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    linear.MaxLOD = D3D12_FLOAT32_MAX;
    rig.device->CreateSampler(&linear, samplerHeap->GetCPUDescriptorHandleForHeapStart());
    const ComPtr<ID3D12Resource> output = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 64,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 64);
    ID3D12DescriptorHeap* heaps[] = {rig.heap.Get(), samplerHeap.Get()};
    rig.list->SetDescriptorHeaps(2, heaps);
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetPipelineState(pipeline.Get());
    rig.list->SetComputeRootDescriptorTable(0, rig.gpu(0));
    rig.list->SetComputeRootDescriptorTable(1, samplerHeap->GetGPUDescriptorHandleForHeapStart());
    rig.list->SetComputeRootUnorderedAccessView(2, output->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    rig.list->CopyBufferRegion(readback.Get(), 0, output.Get(), 0, 64);
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(readback.Get(), 64);
    std::vector<float> got(16);
    std::memcpy(got.data(), bytes.data(), 64);
    // Between two centres the sample is three quarters of the nearer texel and a quarter of
    // the other; past the end centres the edge texel holds.
    const float sampled[8] = {0, 21.25f, 63.75f, 106.25f, 148.75f, 191.25f, 233.75f, 255};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(got[2 * i], float(85 * (i % 4))) << i;
        EXPECT_NEAR(got[2 * i + 1], sampled[i], 1.0f) << i;
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// Each thread reads a word through a shader-resource view and writes twice it and one more
// through a read-write view.
constexpr const char* kDoubleOnward = R"(
StructuredBuffer<uint> from : register(t0);
RWStructuredBuffer<uint> to : register(u0);
[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    to[id.x] = from[id.x] * 2 + 1;
}
)";

TEST(D3D12ExecutorTest, AChainOfDispatchesIsOrderedByTheListsBarriersOrByTheExecutorWhereTheListHasNone)
{
    // Words 0..7 go from a copy into `first`, through `second` to `third`: 2i + 1, then 4i + 3.
    enum class Barriers { Legacy, Enhanced, None };
    for (const Barriers barriers : {Barriers::Legacy, Barriers::Enhanced, Barriers::None}) {
        SCOPED_TRACE(int(barriers));
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const D3D12_DESCRIPTOR_RANGE1 ranges[] = {
            {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
            {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 1},
        };
        const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(ranges, 2)});
        const ComPtr<ID3D12PipelineState> onward = rig.compute(kDoubleOnward, root.Get());
        const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 32);
        const ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
        std::array<ComPtr<ID3D12Resource>, 3> chain;
        for (ComPtr<ID3D12Resource>& b : chain)
            b = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 32, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
        const std::array<uint32_t, 8> start{0, 1, 2, 3, 4, 5, 6, 7};
        rig.write(upload.Get(), start.data(), sizeof start);
        for (uint32_t i = 0; i < 2; ++i) {
            rig.structuredView(chain[i].Get(), 2 * i, 8);
            D3D12_UNORDERED_ACCESS_VIEW_DESC desc{};
            desc.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
            desc.Buffer = {0, 8, 4, 0, D3D12_BUFFER_UAV_FLAG_NONE};
            rig.device->CreateUnorderedAccessView(chain[i + 1].Get(), nullptr, &desc, rig.cpu(2 * i + 1));
        }
        const auto transition = [&](ID3D12Resource* b, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
            D3D12_RESOURCE_BARRIER barrier{};
            barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            barrier.Transition = {b, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
            rig.list->ResourceBarrier(1, &barrier);
        };
        const auto reads = [&](ID3D12Resource* b, D3D12_BARRIER_SYNC sync, D3D12_BARRIER_ACCESS access) {
            D3D12_BUFFER_BARRIER barrier{
                sync,      D3D12_BARRIER_SYNC_COMPUTE_SHADING, access, D3D12_BARRIER_ACCESS_SHADER_RESOURCE, b, 0,
                UINT64_MAX};
            const D3D12_BARRIER_GROUP group{D3D12_BARRIER_TYPE_BUFFER, 1, {}};
            D3D12_BARRIER_GROUP g = group;
            g.pBufferBarriers = &barrier;
            rig.list->Barrier(1, &g);
        };
        rig.list->CopyBufferRegion(chain[0].Get(), 0, upload.Get(), 0, 32);
        if (barriers == Barriers::Legacy) {
            transition(chain[0].Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
            transition(chain[1].Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
            transition(chain[2].Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
        } else if (barriers == Barriers::Enhanced) {
            reads(chain[0].Get(), D3D12_BARRIER_SYNC_COPY, D3D12_BARRIER_ACCESS_COPY_DEST);
        }
        rig.bindTable(root.Get(), onward.Get(), 0);
        rig.list->Dispatch(1, 1, 1);
        if (barriers == Barriers::Legacy)
            transition(chain[1].Get(), D3D12_RESOURCE_STATE_UNORDERED_ACCESS,
                       D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
        else if (barriers == Barriers::Enhanced)
            reads(chain[1].Get(), D3D12_BARRIER_SYNC_COMPUTE_SHADING, D3D12_BARRIER_ACCESS_UNORDERED_ACCESS);
        rig.list->SetComputeRootDescriptorTable(0, rig.gpu(2));
        rig.list->Dispatch(1, 1, 1);
        if (barriers == Barriers::Legacy)
            transition(chain[2].Get(), D3D12_RESOURCE_STATE_UNORDERED_ACCESS, D3D12_RESOURCE_STATE_COPY_SOURCE);
        rig.list->CopyBufferRegion(readback.Get(), 0, chain[2].Get(), 0, 32);
        rig.run();

        EXPECT_EQ(rig.words(readback.Get(), 8), (std::vector<uint32_t>{3, 7, 11, 15, 19, 23, 27, 31}));
        // Only the second buffer's read after its writes wanted a barrier the list did not have.
        EXPECT_EQ(rig.executor->unbarriered(), barriers == Barriers::None ? 1u : 0u);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorTest, ALegacyBarrierMovesOneLevelToItsStatesLayoutAndTheOtherLevelKeepsItsOwn)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const auto made = [&](DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags, D3D12_RESOURCE_STATES state) {
        const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                         D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        D3D12_RESOURCE_DESC desc{};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = desc.Height = 8;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 2;
        desc.Format = format;
        desc.SampleDesc.Count = 1;
        desc.Flags = flags;
        ComPtr<ID3D12Resource> out;
        EXPECT_EQ(
            rig.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr, IID_PPV_ARGS(&out)),
            S_OK);
        return out;
    };
    const ComPtr<ID3D12Resource> colour = made(
        DXGI_FORMAT_R8G8B8A8_UNORM,
        D3D12_RESOURCE_FLAGS(D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS),
        D3D12_RESOURCE_STATE_COMMON);
    const ComPtr<ID3D12Resource> depth = made(DXGI_FORMAT_D32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL,
                                              D3D12_RESOURCE_STATE_DEPTH_WRITE);
    struct Step {
        ID3D12Resource* texture;
        D3D12_RESOURCE_STATES state;
        VkImageLayout layout;
    };
    const Step steps[] = {
        {colour.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL},
        {colour.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {colour.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL},
        {colour.Get(), D3D12_RESOURCE_STATE_COPY_DEST, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL},
        {colour.Get(), D3D12_RESOURCE_STATE_UNORDERED_ACCESS, VK_IMAGE_LAYOUT_GENERAL},
        {colour.Get(), D3D12_RESOURCE_STATE_PRESENT, VK_IMAGE_LAYOUT_GENERAL},
        // A mixture of reads, other than depth with shader reads, takes the general layout.
        {colour.Get(),
         D3D12_RESOURCE_STATES(D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_COPY_SOURCE),
         VK_IMAGE_LAYOUT_GENERAL},
        {depth.Get(), D3D12_RESOURCE_STATE_DEPTH_READ, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL},
        {depth.Get(),
         D3D12_RESOURCE_STATES(D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE),
         VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL},
        {depth.Get(), D3D12_RESOURCE_STATE_DEPTH_WRITE, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL},
        // A depth texture is no render target: its layout for one is the general one.
        {depth.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, VK_IMAGE_LAYOUT_GENERAL},
    };
    D3D12_RESOURCE_STATES now[2] = {D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_DEPTH_WRITE};
    for (const Step& step : steps) {
        SCOPED_TRACE(stateText(step.state));
        // The second level alone moves; the first keeps the layout the texture was made in.
        D3D12_RESOURCE_STATES& before = now[step.texture == depth.Get()];
        D3D12_RESOURCE_BARRIER b{};
        b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        b.Transition = {step.texture, 1, before, step.state};
        rig.list->ResourceBarrier(1, &b);
        rig.run();
        before = step.state;
        EXPECT_EQ(rig.executor->layoutOf(*asResource(step.texture), 1), step.layout);
        EXPECT_EQ(rig.executor->layoutOf(*asResource(step.texture), 0),
                  step.texture == depth.Get() ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL
                                              : VK_IMAGE_LAYOUT_GENERAL);
    }
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

namespace {

// Each thread counts a while before it copies its word of the page, so the page is read late
// in the work's run; the count's last value goes past the copies, so the loop is kept.
constexpr const char* kSlowCopy = R"(
ByteAddressBuffer page : register(t0);
RWByteAddressBuffer copied : register(u0);
cbuffer Count : register(b0) { uint count; };
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint spin = id.x;
    for (uint i = 0; i < count; ++i)
        spin = spin * 1664525u + 1013904223u;
    copied.Store(256 + id.x * 4, spin);
    copied.Store(id.x * 4, page.Load(id.x * 4));
}
)";

// Doubles every texel and adds the value.
constexpr const char* kDoubleAndAdd = R"(
RWTexture2D<uint> texels : register(u0);
cbuffer Add : register(b0) { uint add; };
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    texels[id.xy] = texels[id.xy] * 2 + add;
}
)";

} // namespace

TEST(D3D12ExecutorTest, AnUploadPageIsWrittenAgainOnlyOnceTheWorkThatReadItIsDone)
{
    // A page of the upload heap as a ring keeps it: mapped once, written again when the fence
    // of the work that read it has passed. The page lies in the resource's own pages, which
    // the device reads in place, so the fence must not pass before the work has run.
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12RootSignature> root = rig.root({constantsParameter(0, 1),
                                                       viewParameter(D3D12_ROOT_PARAMETER_TYPE_SRV, 0),
                                                       viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> slowCopy = rig.compute(kSlowCopy, root.Get());
    const ComPtr<ID3D12Resource> page = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 1 << 16);
    uint32_t* mapped = nullptr;
    ASSERT_EQ(page->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    ComPtr<ID3D12Resource> copies[2];
    for (ComPtr<ID3D12Resource>& c : copies)
        c = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 512, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    Event reached(Event::Reset::manual);
    const auto copyAndWait = [&](ID3D12Resource* into, uint32_t count, uint32_t first) {
        for (uint32_t i = 0; i < 64; ++i)
            mapped[i] = first + i;
        rig.list->SetComputeRootSignature(root.Get());
        rig.list->SetPipelineState(slowCopy.Get());
        rig.list->SetComputeRoot32BitConstant(0, count, 0);
        rig.list->SetComputeRootShaderResourceView(1, page->GetGPUVirtualAddress());
        rig.list->SetComputeRootUnorderedAccessView(2, into->GetGPUVirtualAddress());
        rig.list->Dispatch(1, 1, 1);
        ASSERT_EQ(rig.list->Close(), S_OK);
        ID3D12CommandList* lists[] = {rig.list.Get()};
        rig.queue->ExecuteCommandLists(1, lists);
        ASSERT_EQ(rig.queue->Signal(rig.fence.Get(), ++rig.fenceValue), S_OK);
        reached.reset();
        ASSERT_EQ(rig.fence->SetEventOnCompletion(rig.fenceValue, eventHandle(reached)), S_OK);
        ASSERT_TRUE(reached.wait());
        ASSERT_EQ(rig.allocator->Reset(), S_OK);
        ASSERT_EQ(rig.list->Reset(rig.allocator.Get(), nullptr), S_OK);
    };
    copyAndWait(copies[0].Get(), 1 << 21, 100); // long enough that the host outruns it
    copyAndWait(copies[1].Get(), 1, 200);
    EXPECT_EQ(rig.fence->GetCompletedValue(), 2u);

    const ComPtr<ID3D12Resource> back = rig.buffer(D3D12_HEAP_TYPE_READBACK, 512);
    for (uint32_t c = 0; c < 2; ++c) {
        rig.list->CopyBufferRegion(back.Get(), 0, copies[c].Get(), 0, 256);
        rig.run();
        const std::vector<uint32_t> words = rig.words(back.Get(), 64);
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(words[i], (c == 0 ? 100 : 200) + i) << "copy " << c << ", word " << i;
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, AFenceSignalledBehindWorkStillRunningHasPassedOnceTheExecutorLeft)
{
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12RootSignature> root = rig.root({constantsParameter(0, 1),
                                                       viewParameter(D3D12_ROOT_PARAMETER_TYPE_SRV, 0),
                                                       viewParameter(D3D12_ROOT_PARAMETER_TYPE_UAV, 0)});
    const ComPtr<ID3D12PipelineState> slowCopy = rig.compute(kSlowCopy, root.Get());
    const ComPtr<ID3D12Resource> page = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 1 << 16);
    const ComPtr<ID3D12Resource> copied = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 512,
                                                     D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetPipelineState(slowCopy.Get());
    rig.list->SetComputeRoot32BitConstant(0, 1 << 21, 0);
    rig.list->SetComputeRootShaderResourceView(1, page->GetGPUVirtualAddress());
    rig.list->SetComputeRootUnorderedAccessView(2, copied->GetGPUVirtualAddress());
    rig.list->Dispatch(1, 1, 1);
    ASSERT_EQ(rig.list->Close(), S_OK);
    ID3D12CommandList* lists[] = {rig.list.Get()};
    rig.queue->ExecuteCommandLists(1, lists);
    ASSERT_EQ(rig.queue->Signal(rig.fence.Get(), 1), S_OK);
    rig.scope.reset();
    EXPECT_EQ(rig.fence->GetCompletedValue(), 1u) << "the executor left with the fence's signal still waiting";
}

TEST(D3D12ExecutorTest, AnImageReadBackIntoItsOwnPagesIsReadBackRightAgainAfterTheHostRewroteIt)
{
    // A texture of 256 KiB: the work's bytes come back into the resource's own pages. The
    // host then overwrites it (a copy of the device's own), the next work reads that and
    // writes anew, and its bytes come back again into the same memory.
    D3d12ExecutorRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
    const ComPtr<ID3D12RootSignature> root = rig.root({tableParameter(range), constantsParameter(0, 1)});
    const ComPtr<ID3D12PipelineState> doubling = rig.compute(kDoubleAndAdd, root.Get());
    constexpr uint32_t kSide = 256;
    const ComPtr<ID3D12Resource> texture = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(kSide, kSide, DXGI_FORMAT_R32_UINT, 1, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS),
        D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
    rig.device->CreateUnorderedAccessView(texture.Get(), nullptr, nullptr, rig.cpu(0));
    const auto doubleAndAdd = [&](uint32_t add) {
        rig.bindTable(root.Get(), doubling.Get(), 0);
        rig.list->SetComputeRoot32BitConstant(1, add, 0);
        rig.list->Dispatch(kSide / 8, kSide / 8, 1);
        rig.run();
    };
    const auto everyTexelIs = [&](uint32_t expected) {
        const Resource& memory = rig.memoryAfterWork(texture.Get());
        ASSERT_NE(memory.readable(), nullptr);
        std::vector<uint32_t> texels(kSide * kSide);
        std::memcpy(texels.data(), memory.readable(), texels.size() * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            ASSERT_EQ(texels[i], expected) << "texel " << i;
    };
    doubleAndAdd(1);
    everyTexelIs(1);
    doubleAndAdd(2);
    everyTexelIs(4);

    std::vector<uint32_t> sevens(kSide * kSide, 7);
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sevens.size() * 4);
    rig.write(upload.Get(), sevens.data(), sevens.size() * 4);
    D3D12_TEXTURE_COPY_LOCATION from{upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    from.PlacedFootprint = {0, {DXGI_FORMAT_R32_UINT, kSide, kSide, 1, kSide * 4}};
    const D3D12_TEXTURE_COPY_LOCATION into = subresource(texture.Get(), 0);
    rig.list->CopyTextureRegion(&into, 0, 0, 0, &from, nullptr);
    rig.run();
    doubleAndAdd(1);
    everyTexelIs(15);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorTest, ABufferClearedThroughItsUnorderedViewIsFilledOnTheDeviceWhereItsElementIsAWord)
{
    // The buffer's bytes are the device's (a copy put them there): a clear the device fills in
    // brings nothing back to the host; a clear of 16-bit elements is the host's, and brings
    // the buffer back for it.
    struct Case {
        DXGI_FORMAT format;
        D3D12_BUFFER_UAV_FLAGS flags;
        uint32_t first, count, value;
        std::vector<uint32_t> words; // the buffer's first eight words after the clear
        bool onDevice;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R32_UINT,
         D3D12_BUFFER_UAV_FLAG_NONE,
         2,
         3,
         0xDEADBEEF,
         {0, 1, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 5, 6, 7},
         true},
        {DXGI_FORMAT_R32_TYPELESS,
         D3D12_BUFFER_UAV_FLAG_RAW,
         1,
         2,
         0x01020304,
         {0, 0x01020304, 0x01020304, 3, 4, 5, 6, 7},
         true},
        {DXGI_FORMAT_R16_UINT,
         D3D12_BUFFER_UAV_FLAG_NONE,
         3,
         4,
         0xBEEF,
         {0, 0xBEEF0001, 0xBEEFBEEF, 0x0000BEEF, 4, 5, 6, 7},
         false},
    };
    for (const Case& c : cases) {
        D3d12ExecutorRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12Resource> up = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 32);
        uint32_t* mapped = nullptr;
        ASSERT_EQ(up->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
        for (uint32_t i = 0; i < 8; ++i)
            mapped[i] = i;
        const ComPtr<ID3D12Resource> target = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 32,
                                                         D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
        rig.list->CopyBufferRegion(target.Get(), 0, up.Get(), 0, 32);
        D3D12_UNORDERED_ACCESS_VIEW_DESC view{};
        view.Format = c.format;
        view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
        view.Buffer.FirstElement = c.first;
        view.Buffer.NumElements = c.count;
        view.Buffer.Flags = c.flags;
        rig.device->CreateUnorderedAccessView(target.Get(), nullptr, &view, rig.cpu(0));
        const UINT values[4] = {c.value, 0, 0, 0};
        rig.list->ClearUnorderedAccessViewUint(rig.gpu(0), rig.cpu(0), target.Get(), values, 0, nullptr);
        const ComPtr<ID3D12Resource> back = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
        rig.list->CopyBufferRegion(back.Get(), 0, target.Get(), 0, 32);
        rig.run();
        EXPECT_EQ(rig.words(back.Get(), 8), c.words) << c.format;
        EXPECT_EQ(rig.executor->filled(), c.onDevice ? 1u : 0u) << c.format;
        EXPECT_EQ(rig.executor->broughtBack(), c.onDevice ? 0u : 1u) << c.format;
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

} // namespace qv::plat::gfx::test
