#include "render/d3d12/device/d3d12_structure_rig.h"

#include "platform/gfx/d3d12_work.h"
#include "render/d3d12/rays/world_mesh_staging.h"

#include <functional>
#include <thread>

namespace qv::test {
namespace {

using plat::gfx::StructureHeader;

RtGeometry plainGeometry(const D3D12HostBuffer& vertices, uint32_t triangleCount)
{
    RtGeometry g;
    g.vertexAddress = vertices.resource->GetGPUVirtualAddress();
    g.vertexCount = triangleCount * 3;
    g.vertexStride = 12;
    g.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
    return g;
}

TEST(D3D12GpuStructuresTest, TopLevelRecordsAre64BytesWithTheirFieldsPackedAndCut)
{
    StructureRig rig;
    D3D12HostBuffer vertices = rig.triangles(4);
    const RtGeometry geometry = plainGeometry(vertices, 4);
    D3D12Texture bottom;
    RtGeometryDescStorage storage;
    std::string error;
    ASSERT_TRUE(
        rig.gpu.buildStructure(rtGeometryDescs(&geometry, 1, false, storage), bottom, "bottom", &error, false, true))
        << error;

    RtInstance instances[2];
    for (int i = 0; i < 12; ++i)
        instances[0].transform[i] = float(i) + 0.5f;
    instances[0].id = 0x1ABCDEF; // wider than its 24 bits
    instances[0].mask = 0x109;
    instances[0].contribution = 0xF123456;
    instances[0].flags = 0x301;
    instances[0].structure = &bottom;
    instances[0].structureAddress = 0xDEAD00; // the record's resource wins
    D3D12Texture empty;
    instances[1].id = RT_ID_WORLD | 7;
    instances[1].mask = RT_MASK_WORLD;
    instances[1].flags = RT_INSTANCE_CULL_DISABLE;
    instances[1].structure = &empty; // holds no resource: the address is used
    instances[1].structureAddress = 0x12345600;
    D3D12Texture top;
    ASSERT_TRUE(rig.gpu.buildTopStructure(instances, 2, top, &error, false)) << error;
    rig.run();

    // The software device's structure: a 64-byte header, then the records as built.
    EXPECT_EQ(top.byteSize, 512u) << "64 + 2 x 64 + 192 bytes, up to 256";
    EXPECT_NE(top.shaderViewSlot, 0u);
    const StructureHeader header = rig.headerAt(top.gpuAddress);
    EXPECT_EQ(header.primitives, 2u);
    const std::vector<uint8_t> bytes = rig.bytesAt(top.gpuAddress + 64, 128);
    D3D12_RAYTRACING_INSTANCE_DESC records[2];
    static_assert(sizeof records == 128);
    std::memcpy(records, bytes.data(), sizeof records);
    EXPECT_EQ(std::memcmp(records[0].Transform, instances[0].transform, 48), 0);
    uint32_t words[2];
    std::memcpy(words, bytes.data() + 48, 8);
    EXPECT_EQ(words[0], 0x09ABCDEFu) << "id low 24 bits, mask in the high 8";
    EXPECT_EQ(words[1], 0x01123456u) << "contribution low 24 bits, flags in the high 8";
    EXPECT_EQ(records[0].AccelerationStructure, bottom.gpuAddress);
    EXPECT_EQ(records[1].InstanceID, RT_ID_WORLD | 7);
    EXPECT_EQ(records[1].InstanceMask, RT_MASK_WORLD);
    EXPECT_EQ(records[1].Flags, RT_INSTANCE_CULL_DISABLE);
    EXPECT_EQ(records[1].AccelerationStructure, 0x12345600u);

    const D3D12RtCounters& counters = rig.gpu.rtCounters();
    EXPECT_EQ(counters.structuresBuilt, 2u);
    EXPECT_EQ(counters.bytesHeld, bottom.byteSize + top.byteSize);
}

TEST(D3D12GpuStructuresTest, TopLevelsAreReusedOnlyWhenAllowedLargeEnoughAndViewed)
{
    StructureRig rig;
    std::string error;
    D3D12Texture top;
    ASSERT_TRUE(rig.gpu.buildTopStructure(nullptr, 0, top, &error, true)) << error;
    EXPECT_EQ(top.byteSize, 256u) << "an empty top level still builds, 64 + 192 bytes";
    ID3D12Resource* previous = top.resource.Get();

    RtInstance one;
    one.structureAddress = 0x1000;
    ASSERT_TRUE(rig.gpu.buildTopStructure(&one, 1, top, &error, true)) << error;
    EXPECT_NE(top.resource.Get(), previous) << "one record needs 512 bytes";
    EXPECT_EQ(top.byteSize, 512u);
    previous = top.resource.Get();
    const uint64_t held = rig.gpu.rtCounters().bytesHeld;

    ASSERT_TRUE(rig.gpu.buildTopStructure(nullptr, 0, top, &error, true)) << error;
    EXPECT_EQ(top.resource.Get(), previous) << "a smaller rebuild fits";
    EXPECT_EQ(rig.gpu.rtCounters().reusedBuilds, 1u);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, held);

    ASSERT_TRUE(rig.gpu.buildTopStructure(&one, 1, top, &error, false)) << error;
    EXPECT_NE(top.resource.Get(), previous) << "reuse not allowed";
    previous = top.resource.Get();

    rig.gpu.freeViews(top);
    ASSERT_TRUE(rig.gpu.buildTopStructure(&one, 1, top, &error, true)) << error;
    EXPECT_NE(top.resource.Get(), previous) << "large enough but without a view slot";
    EXPECT_NE(top.shaderViewSlot, 0u);
    EXPECT_EQ(rig.gpu.rtCounters().reusedBuilds, 1u);
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 5u);
    rig.run();
    EXPECT_EQ(rig.headerAt(top.gpuAddress).primitives, 1u);
}

TEST(D3D12GpuStructuresTest, BottomLevelsPackIntoAPoolAt256ByteOffsets)
{
    StructureRig rig;
    D3D12HostBuffer vertices = rig.triangles(8);
    const RtGeometry geometries[2] = {plainGeometry(vertices, 8), plainGeometry(vertices, 2)};
    D3D12Texture pool;
    std::string error;
    ASSERT_TRUE(rig.gpu.createAccelerationBuffer(2048, pool, "bottom", &error)) << error;

    // 8 + 2 triangles: 256 + 10 x 64 bytes, up to 1024; then 2 triangles, 512.
    ASSERT_TRUE(rig.gpu.buildInPool(geometries, 2, pool, 0, &error)) << error;
    ASSERT_TRUE(rig.gpu.buildInPool(&geometries[1], 1, pool, 1024, &error)) << error;
    ASSERT_TRUE(rig.gpu.buildInPool(&geometries[1], 1, pool, 1536, &error)) << error;
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 3u);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 0u) << "the pool's maker counts its bytes";

    struct Refused {
        uint64_t offset;
        uint32_t count;
        const char* text;
    };
    const Refused refused[] = {
        {1024 + 1, 1, "no pool, or an offset not 256-aligned"},
        {1792, 1, "it does not fit the pool"},
        {1280, 2, "it does not fit the pool"},
        {4096, 1, "it does not fit the pool"},
    };
    for (const Refused& r : refused) {
        error.clear();
        EXPECT_FALSE(rig.gpu.buildInPool(geometries, r.count, pool, r.offset, &error)) << r.offset;
        EXPECT_EQ(error, r.text) << r.offset;
    }
    D3D12Texture noPool;
    EXPECT_FALSE(rig.gpu.buildInPool(geometries, 1, noPool, 0, &error));
    EXPECT_EQ(error, "no pool, or an offset not 256-aligned");
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 3u);
    EXPECT_FALSE(rig.saidSomething("Prebuild")) << "the misaligned offset was refused before any question";

    rig.run();
    EXPECT_EQ(rig.headerAt(pool.gpuAddress).primitives, 10u);
    EXPECT_EQ(rig.headerAt(pool.gpuAddress + 1024).primitives, 2u);
    EXPECT_EQ(rig.headerAt(pool.gpuAddress + 1536).primitives, 2u);
    const std::vector<plat::gfx::D3d12StructureBuild> builds = rig.softDevice().work().builds();
    ASSERT_EQ(builds.size(), 3u);
    for (const plat::gfx::D3d12StructureBuild& b : builds) {
        EXPECT_EQ(b.scratch, rig.gpu.rtScratch().resource->GetGPUVirtualAddress()) << "one shared scratch";
        EXPECT_EQ(b.flags, uint32_t(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE));
    }
}

TEST(D3D12GpuStructuresTest, GeometryDescriptionsFollowIndicesAndMicromaps)
{
    struct Case {
        const char* name;
        uint64_t indexAddress;
        uint64_t micromapArray;
        uint64_t micromapIndex;
        uint32_t micromapFormat;
        uint32_t type;
        uint32_t flags;
        uint32_t indexFormat;
        uint32_t indexCount;
        uint32_t stride;
    };
    const uint32_t triangles = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
    const uint32_t omm = D3D12_RAYTRACING_GEOMETRY_TYPE_OMM_TRIANGLES;
    const uint32_t opaque = D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE;
    const Case cases[] = {
        {"indexed", 0x2000, 0, 0, 0, triangles, opaque, DXGI_FORMAT_R16_UINT, 30, 0},
        {"not indexed", 0, 0, 0, 0, triangles, opaque, 0, 0, 0},
        {"micromaps, r32 indices", 0x2000, 0x9000, 0x5000, DXGI_FORMAT_R32_UINT, omm, 0, DXGI_FORMAT_R16_UINT, 30, 4},
        {"micromaps, r16 indices", 0, 0x9000, 0x5000, DXGI_FORMAT_R16_UINT, omm, 0, 0, 0, 2},
        {"micromaps, r8 indices", 0, 0x9000, 0x5000, DXGI_FORMAT_R8_UINT, omm, 0, 0, 0, 1},
        {"micromaps, float indices", 0, 0x9000, 0x5000, DXGI_FORMAT_R32_FLOAT, omm, 0, 0, 0, 0},
        {"micromaps, no index buffer", 0, 0x9000, 0, DXGI_FORMAT_R32_UINT, omm, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RtGeometry g;
        g.vertexAddress = 0x1000;
        g.vertexCount = 9;
        g.vertexStride = 16;
        g.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
        g.indexAddress = c.indexAddress;
        g.indexCount = 30;
        g.indexFormat = DXGI_FORMAT_R16_UINT;
        g.transformAddress = 0x3000;
        g.opaque = true;
        g.micromapArrayAddress = c.micromapArray;
        g.micromapIndexAddress = c.micromapIndex;
        g.micromapIndexFormat = c.micromapFormat;
        g.micromapBaseLocation = 5;
        RtGeometryDescStorage storage;
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS in = rtGeometryDescs(&g, 1, true, storage);
        EXPECT_EQ(in.Flags, D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE |
                                D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_ALLOW_COMPACTION)
            << c.name;
        ASSERT_EQ(in.NumDescs, 1u) << c.name;
        const D3D12_RAYTRACING_GEOMETRY_DESC& d = in.pGeometryDescs[0];
        uint32_t type = 0;
        std::memcpy(&type, &d.Type, 4);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(uint32_t(d.Flags), c.flags) << c.name << ": a micromapped geometry is never opaque";
        const D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC* t = &d.Triangles;
        if (c.type == omm) {
            D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC link;
            std::memcpy(&link, &d.Triangles, sizeof link);
            t = link.pTriangles;
            ASSERT_NE(link.pOmmLinkage, nullptr) << c.name;
            EXPECT_EQ(link.pOmmLinkage->OpacityMicromapIndexBuffer.StrideInBytes, c.stride) << c.name;
            EXPECT_EQ(link.pOmmLinkage->OpacityMicromapIndexBuffer.StartAddress, c.micromapIndex) << c.name;
            EXPECT_EQ(uint32_t(link.pOmmLinkage->OpacityMicromapIndexFormat), c.micromapIndex ? c.micromapFormat : 0)
                << c.name;
            EXPECT_EQ(link.pOmmLinkage->OpacityMicromapBaseLocation, 5u) << c.name;
            EXPECT_EQ(link.pOmmLinkage->OpacityMicromapArray, c.micromapArray) << c.name;
        }
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(uint32_t(t->IndexFormat), c.indexFormat) << c.name;
        EXPECT_EQ(t->IndexCount, c.indexCount) << c.name;
        EXPECT_EQ(t->IndexBuffer, c.indexAddress) << c.name;
        EXPECT_EQ(t->VertexBuffer.StartAddress, 0x1000u) << c.name;
        EXPECT_EQ(t->VertexBuffer.StrideInBytes, 16u) << c.name;
        EXPECT_EQ(t->VertexCount, 9u) << c.name;
        EXPECT_EQ(t->Transform3x4, 0x3000u) << c.name;
    }
}

// A world mesh as the worker stages it, on a thread of its own: an upload buffer of
// vertices then indices, a result buffer of the prebuild size and a scratch buffer.
RtStagedMesh stageMesh(StructureRig& rig, uint32_t triangleCount)
{
    std::vector<float> positions(size_t(triangleCount) * 9);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = float(i % 7);
    std::vector<uint32_t> indices(size_t(triangleCount) * 3);
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    RtStagedMesh mesh;
    bool staged = false;
    std::thread worker([&] { staged = stageWorldMesh(rig.device.Get(), positions, indices, mesh); });
    worker.join();
    EXPECT_TRUE(staged) << mesh.reason;
    EXPECT_FALSE(rig.gpu.listOpen()) << "the worker records nothing";
    return mesh;
}

TEST(D3D12GpuStructuresTest, AStagedMeshIsBuiltThenCompactedOnceTheFencePassed)
{
    StructureRig rig;
    RtStagedMesh mesh = stageMesh(rig, 16);
    ASSERT_EQ(mesh.resultBytes, 1280u) << "256 + 16 x 64 bytes";
    EXPECT_EQ(mesh.indexOffset, 768u) << "48 vertices of 12 bytes, the indices from the next 256";
    D3D12Texture structure;
    std::string error;
    ASSERT_TRUE(rig.gpu.buildStagedMesh(mesh, structure, &error)) << error;
    EXPECT_TRUE(mesh.reason.empty()) << mesh.reason;
    EXPECT_FALSE(mesh.upload) << "handed to the deferred release";
    EXPECT_FALSE(mesh.scratch);
    EXPECT_NE(structure.shaderViewSlot, 0u);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 1280u);
    EXPECT_EQ(mesh.query.fence, rig.gpu.lastSignaled() + 1);
    EXPECT_EQ(rig.gpu.rtScratch().resource, nullptr) << "the mesh's own scratch was used";

    bool compacted = true;
    EXPECT_FALSE(rig.gpu.compactStructure(mesh.query, structure, compacted, &error)) << "not submitted yet";
    EXPECT_FALSE(compacted);
    rig.run();
    ASSERT_TRUE(rig.gpu.compactStructure(mesh.query, structure, compacted, &error)) << error;
    EXPECT_TRUE(compacted);
    EXPECT_EQ(structure.byteSize, 1024u) << "256 + 16 x 48 bytes, up to 256";
    EXPECT_NE(structure.shaderViewSlot, 0u);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 1024u);
    EXPECT_EQ(rig.gpu.rtCounters().compactions, 1u);
    EXPECT_EQ(mesh.query.fence, 0u);
    EXPECT_FALSE(rig.gpu.compactStructure(mesh.query, structure, compacted, &error)) << "nothing pending";

    rig.run();
    const StructureHeader header = rig.headerAt(structure.gpuAddress);
    EXPECT_EQ(header.primitives, 16u);
    EXPECT_EQ(header.resultBytes, 1024u) << "the compacting copy ran into the new buffer";
    const std::vector<plat::gfx::D3d12StructureBuild> builds = rig.softDevice().work().builds();
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].flags, uint32_t(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE |
                                        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_ALLOW_COMPACTION));
}

TEST(D3D12GpuStructuresTest, ACompactionThatSavesNothingLeavesTheStructure)
{
    StructureRig rig;
    RtStagedMesh mesh = stageMesh(rig, 4); // 512 bytes, compacted 448: up to 512 again
    D3D12Texture structure;
    std::string error;
    ASSERT_TRUE(rig.gpu.buildStagedMesh(mesh, structure, &error)) << error;
    ID3D12Resource* built = structure.resource.Get();
    rig.run();
    bool compacted = true;
    error.clear();
    ASSERT_TRUE(rig.gpu.compactStructure(mesh.query, structure, compacted, &error));
    EXPECT_FALSE(compacted);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(structure.resource.Get(), built);
    EXPECT_EQ(rig.gpu.rtCounters().compactions, 0u);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 512u);
}

TEST(D3D12GpuStructuresTest, AMeshTheWorkerStagedButNobodyBuiltGoesBackUnderTheFence)
{
    StructureRig rig;
    RtStagedMesh mesh = stageMesh(rig, 2);
    const size_t before = rig.gpu.deferredCount();
    rig.gpu.dropStagedMesh(mesh);
    EXPECT_EQ(rig.gpu.deferredCount(), before + 3);
    EXPECT_FALSE(mesh.upload);
    EXPECT_FALSE(mesh.result);
    EXPECT_FALSE(mesh.scratch);

    RtStagedMesh empty;
    EXPECT_FALSE(stageWorldMesh(rig.device.Get(), {1, 2, 3, 4, 5, 6}, {}, empty));
    EXPECT_EQ(empty.reason, "the mesh has no triangles");
    EXPECT_FALSE(empty.upload);
    D3D12Texture structure;
    std::string error;
    EXPECT_FALSE(rig.gpu.buildStagedMesh(empty, structure, &error));
    EXPECT_EQ(error, "the mesh has no triangles");
}

TEST(D3D12GpuStructuresTest, AMeshNotStagedGivesItsReason)
{
    StructureRig rig;
    struct Case {
        const char* reason;
        const char* text;
    };
    for (const Case c : {Case{"", "not staged"}, Case{"the mesh has no triangles", "the mesh has no triangles"}}) {
        RtStagedMesh mesh;
        mesh.reason = c.reason;
        D3D12Texture structure;
        std::string error;
        EXPECT_FALSE(rig.gpu.buildStagedMesh(mesh, structure, &error));
        EXPECT_EQ(error, c.text);
    }
    D3D12Texture none;
    RtCompactQuery query;
    std::string error;
    EXPECT_FALSE(rig.gpu.askCompactedSize(none, query, &error));
    EXPECT_EQ(error, "no structure");
    EXPECT_EQ(query.fence, 0u);
}

TEST(D3D12GpuStructuresTest, DevicesBelowATierRecordNothingAndSaySo)
{
    const std::string noQueries = "the device has no inline ray queries (DXR tier 1.1)";
    const std::string noMicromaps = "the device has no opacity micromaps (ray tracing tier 1.2)";
    const uint8_t data[64] = {};
    const D3D12_RAYTRACING_OPACITY_MICROMAP_DESC micromap{0, 1, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_2_STATE};
    struct Case {
        const char* name;
        uint32_t tier;
        std::function<bool(StructureRig&, std::string&)> call;
        std::string text;
    };
    const Case cases[] = {
        {"top level on 1.0", D3D12_RAYTRACING_TIER_1_0,
         [](StructureRig& rig, std::string& error) {
             D3D12Texture top;
             return rig.gpu.buildTopStructure(nullptr, 0, top, &error, false);
         },
         noQueries},
        {"pool on 1.0", D3D12_RAYTRACING_TIER_1_0,
         [](StructureRig& rig, std::string& error) {
             D3D12Texture pool;
             RtGeometry g;
             return rig.gpu.createAccelerationBuffer(4096, pool, "bottom", &error) &&
                    rig.gpu.buildInPool(&g, 1, pool, 0, &error);
         },
         noQueries},
        {"staged mesh on 1.0", D3D12_RAYTRACING_TIER_1_0,
         [](StructureRig& rig, std::string& error) {
             RtStagedMesh mesh = stageMesh(rig, 2);
             D3D12Texture structure;
             return rig.gpu.buildStagedMesh(mesh, structure, &error);
         },
         noQueries},
        {"micromaps on 1.1", D3D12_RAYTRACING_TIER_1_1,
         [&](StructureRig& rig, std::string& error) {
             D3D12Texture array;
             return rig.gpu.buildMicromaps(data, sizeof data, &micromap, 1, array, &error);
         },
         noMicromaps},
    };
    for (const Case& c : cases) {
        StructureRig rig(c.tier);
        std::string error;
        EXPECT_FALSE(c.call(rig, error)) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
        EXPECT_FALSE(rig.gpu.listOpen()) << c.name << ": nothing was recorded";
        EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 0u) << c.name;
    }
}

TEST(D3D12GpuStructuresTest, MicromapsBuildWithoutAViewFromRingStagedInputs)
{
    StructureRig rig;
    std::vector<uint8_t> data(96, 0xA5);
    const D3D12_RAYTRACING_OPACITY_MICROMAP_DESC descs[] = {
        {0, 1, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_2_STATE},
        {16, 2, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_4_STATE},
        {48, 1, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_2_STATE},
    };
    D3D12Texture array;
    std::string error;
    ASSERT_TRUE(rig.gpu.buildMicromaps(data.data(), data.size(), descs, 3, array, &error)) << error;
    EXPECT_EQ(array.shaderViewSlot, 0u);
    rig.run();
    const StructureHeader header = rig.headerAt(array.gpuAddress);
    EXPECT_EQ(header.primitives, 3u);
    const std::vector<plat::gfx::D3d12StructureBuild> builds = rig.softDevice().work().builds();
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].count, 2u) << "one histogram entry per level and format";
    // Two 2-state maps of level 1 (a byte each), a 4-state map of level 2 (4 bytes), 3 x 8.
    EXPECT_EQ(array.byteSize, 512u);

    EXPECT_FALSE(rig.gpu.buildMicromaps(data.data(), 0, descs, 3, array, &error));
    EXPECT_EQ(error, "no micromaps");
    EXPECT_FALSE(rig.gpu.buildMicromaps(data.data(), data.size(), descs, 0, array, &error));
    EXPECT_EQ(error, "no micromaps");
}

TEST(D3D12GpuStructuresTest, AViewTableFailsWholeWhenATextureHasNoView)
{
    StructureRig rig;
    D3D12Texture a = rig.committed(4, 4);
    D3D12Texture b = rig.committed(4, 4);
    D3D12Texture bare;
    const D3D12Texture* good[] = {&a, &b};
    uint32_t first = 0;
    ASSERT_TRUE(rig.gpu.makeShaderViewTable(good, 2, &first));
    uint32_t next = 0;
    ASSERT_TRUE(rig.gpu.makeShaderViewTable(good, 1, &next));
    EXPECT_EQ(next, first + 2) << "consecutive ring slots";
    const D3D12Texture* bad[] = {&a, &bare};
    EXPECT_FALSE(rig.gpu.makeShaderViewTable(bad, 2, &first));
    const D3D12Texture* missing[] = {&a, nullptr};
    EXPECT_FALSE(rig.gpu.makeShaderViewTable(missing, 2, &first));
    EXPECT_FALSE(rig.gpu.makeShaderViewTable(good, 0, &first));

    D3D12Texture buffer;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 1024, 0, false, &error)) << error;
    D3D12Texture raw;
    EXPECT_FALSE(rig.gpu.makeRawView(raw, buffer.resource.Get(), 0));
    EXPECT_FALSE(rig.gpu.makeRawView(raw, nullptr, 8));
    ASSERT_TRUE(rig.gpu.makeRawView(raw, buffer.resource.Get(), 256));
    const uint32_t slot = raw.shaderViewSlot;
    EXPECT_NE(slot, 0u);
    EXPECT_EQ(raw.width, 256u);
    EXPECT_EQ(raw.gpuAddress, buffer.resource->GetGPUVirtualAddress());
    ASSERT_TRUE(rig.gpu.makeRawView(raw, buffer.resource.Get(), 128));
    EXPECT_EQ(raw.shaderViewSlot, slot) << "the record keeps its slot";
}

} // namespace
} // namespace qv::test
