// The ground's counted passes: the queries around each named pass of a counted frame, the
// patches tested alone into the finished depth, the queries resolved into their readbacks,
// and the table a later `renderer info pipeline` reads back.
#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kPassOcclusion = D3D12Terrain::kPatchTests; // the passes' occlusion queries start here

// Copies the buffer's first bytes out; zeros when it cannot be mapped.
std::vector<uint8_t> readBack(D3D12HostBuffer& buffer, size_t bytes)
{
    std::vector<uint8_t> out(bytes, 0);
    void* mapped = nullptr;
    if (!buffer.resource || bytes == 0 || FAILED(buffer.resource->Map(0, nullptr, &mapped)) || !mapped)
        return out;
    std::memcpy(out.data(), mapped, std::min<size_t>(bytes, buffer.size));
    const D3D12_RANGE none{0, 0};
    buffer.resource->Unmap(0, &none);
    return out;
}

template <class T>
std::vector<T> asRecords(const std::vector<uint8_t>& bytes, size_t offset, size_t count)
{
    std::vector<T> out(count);
    if (count != 0 && offset + count * sizeof(T) <= bytes.size())
        std::memcpy(out.data(), bytes.data() + offset, count * sizeof(T));
    return out;
}

} // namespace

uint32_t patchSizeClass(uint32_t gridSize)
{
    uint32_t j = 0;
    while (j < 6 && (1u << j) < gridSize)
        ++j;
    return j;
}

std::string groundStatisticsTable(uint64_t frame, const std::vector<std::string>& names,
                                  const std::vector<PassStatistics>& statistics,
                                  const std::vector<uint64_t>& passSamples, const std::vector<uint64_t>& ticks,
                                  uint64_t frequency, const std::vector<PatchTest>& patches,
                                  const std::vector<uint64_t>& patchSamples, uint32_t patchCount)
{
    std::string out = formatCut(256, "ground pipeline, frame %" PRIu64 ": %u passes counted\n", frame,
                                unsigned(names.size()));
    out += "  pass                          vertices    VS runs  prims in  to clipper  prims out    PS runs  samples "
           "passed      ms\n";
    for (size_t i = 0; i < names.size(); ++i) {
        const PassStatistics s = i < statistics.size() ? statistics[i] : PassStatistics{};
        const uint64_t begin = 2 * i < ticks.size() ? ticks[2 * i] : 0;
        const uint64_t end = 2 * i + 1 < ticks.size() ? ticks[2 * i + 1] : 0;
        const double ms = frequency != 0 && end > begin ? double(end - begin) * 1000.0 / double(frequency) : 0.0;
        out += formatCut(256,
                         "  %-26s %11" PRIu64 " %10" PRIu64 " %9" PRIu64 " %11" PRIu64 " %10" PRIu64 " %10" PRIu64
                         " %15" PRIu64 " %7.3f\n",
                         names[i].c_str(), s.vertices, s.vsRuns, s.primitives, s.clipperRuns, s.clipperPrimitives,
                         s.psRuns, i < passSamples.size() ? passSamples[i] : 0, ms);
    }
    struct Sums {
        uint64_t patches = 0, triangles = 0, samples = 0, none = 0, noneTriangles = 0, few = 0, fewTriangles = 0;
    };
    Sums sums[2];
    for (size_t i = 0; i < patches.size(); ++i) {
        Sums& s = sums[patches[i].ring != 0 ? 1 : 0];
        const uint64_t shown = i < patchSamples.size() ? patchSamples[i] : 0;
        ++s.patches;
        s.triangles += patches[i].triangles;
        s.samples += shown;
        if (shown == 0) {
            ++s.none;
            s.noneTriangles += patches[i].triangles;
        } else if (shown < 64) {
            ++s.few;
            s.fewTriangles += patches[i].triangles;
        }
    }
    out += formatCut(256, "  patches tested alone into the finished depth: %u of %u\n", unsigned(patches.size()),
                     patchCount);
    for (int ring = 0; ring < 2; ++ring) {
        const Sums& s = sums[ring];
        out += formatCut(256,
                         "  %s: %" PRIu64 " patches, %" PRIu64 " triangles, %" PRIu64
                         " samples shown; no sample %" PRIu64 " (%" PRIu64 " triangles), under 64 samples %" PRIu64
                         " (%" PRIu64 " triangles)\n",
                         ring == 0 ? "near" : "far ", s.patches, s.triangles, s.samples, s.none, s.noneTriangles, s.few,
                         s.fewTriangles);
    }
    return out;
}

void D3D12Terrain::countedPass(D3D12Gpu& gpu, const char* name, const PassBody& body)
{
    gpu.beginEvent(name);
    ID3D12GraphicsCommandList7* list = gpu.list();
    // A pass inside a counted pass, or past the heaps' 48, runs uncounted.
    const bool counted = counting && nesting == 0 && counted_.names.size() < kCountedPasses;
    const uint32_t n = uint32_t(counted_.names.size());
    if (counted) {
        list->BeginQuery(queries.statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, n);
        list->BeginQuery(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, kPassOcclusion + n);
        list->EndQuery(queries.timestamps.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 2 * n);
        counted_.names.emplace_back(name);
    }
    ++nesting;
    body();
    --nesting;
    if (counted) {
        list->EndQuery(queries.timestamps.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 2 * n + 1);
        list->EndQuery(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, kPassOcclusion + n);
        list->EndQuery(queries.statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, n);
    }
    list->EndEvent();
}

void D3D12Terrain::startCounting(D3D12Gpu& gpu, const GroundFrame& frame)
{
    queries.asked = true;
    queries.switchedOff = false;
    queries.ensurePassQueries(gpu, frame.frameSerial);
    if (!queries.ready) {
        counted_.armed = false;
        report = queries.failure;
        return;
    }
    counting = true;
    nesting = 0;
    counted_.names.clear();
    counted_.serial = frame.frameSerial;
}

void D3D12Terrain::testPatches(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    counted_.armed = false;
    counting = false;
    const std::vector<GroundPatch>& patches = frame.stage->patches;
    patchesListed = uint32_t(patches.size());
    patchTests.clear();
    ID3D12GraphicsCommandList7* list = gpu.list();
    const D3D12Program* vertex = programs_ ? programs_->terrain[0] : nullptr;
    const D3D12Program* pixel = programs_ ? programs_->terrain[3] : nullptr; // psPatchShadow
    if (frame.view.DepthEnable && vertex && pixel) {
        // The test writes no colour: only its samples are counted.
        const D3D12_BLEND_DESC frameBlend = state.blend;
        float frameFactor[4];
        std::memcpy(frameFactor, state.blendFactor, sizeof frameFactor);
        D3D12_BLEND_DESC silent = frameBlend;
        for (D3D12_RENDER_TARGET_BLEND_DESC& target : silent.RenderTarget)
            target.RenderTargetWriteMask = 0;
        state.setBlend(silent, frameFactor);
        state.depthStencil = equalRecord(frame.view, true);
        state.stencilRef = 0;
        state.constants[kTerrainSlot] = frame.secondCamera;
        state.vertexProgram = vertex;
        state.desc.vertexProgram = vertex->id;
        state.pixelAsked = pixel;
        state.desc.inputLayout = patchLayout_;
        useShadingRateImage(false); // the tests take their own rate, whatever pass came last
        const uint32_t tested = std::min<uint32_t>(patchesListed, kPatchTests);
        patchTests.reserve(tested);
        for (uint32_t i = 0; i < tested; ++i) {
            const GroundPatch& p = patches[i];
            const PatchMesh& mesh = patchMeshes_[patchSizeClass(p.quads)][0];
            const std::array<float, 16> block = {p.far ? 1.0f : 0.0f, 0, 0, float(i), 0, 0, 0, 0, 0, 0, 0, 0, 1};
            state.constants[kPassSlot] = gpu.uploadConstants(block.data(), sizeof block, 256);
            state.vertexBuffer = mesh.vertexView;
            state.indexBuffer = mesh.indexView;
            list->BeginQuery(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, i);
            if (!state.drawIndexed(mesh.indexCount, 1, 0, 0, 0))
                ++counted_.failedPatchTests;
            list->EndQuery(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, i);
            patchTests.push_back({mesh.indexCount / 3, p.distance, uint8_t(p.far ? 1 : 0)});
        }
        state.setBlend(frameBlend, frameFactor);
        state.depthStencil = frame.view;
        state.stencilRef = frame.viewStencil;
        state.constants[kTerrainSlot] = frame.camera;
    }
    const uint32_t n = uint32_t(counted_.names.size());
    const uint32_t tested = uint32_t(patchTests.size());
    if (n != 0)
        list->ResolveQueryData(queries.statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, 0, n,
                               queries.statisticsBack.resource.Get(), 0);
    if (tested != 0)
        list->ResolveQueryData(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, 0, tested,
                               queries.occlusionBack.resource.Get(), 0);
    if (n != 0) {
        list->ResolveQueryData(queries.occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, kPassOcclusion, n,
                               queries.occlusionBack.resource.Get(), uint64_t(kPassOcclusion) * 8);
        list->ResolveQueryData(queries.timestamps.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 2 * n,
                               queries.timestampsBack.resource.Get(), 0);
    }
    counted_.done = true;
    countedSubmission = gpu.lastSignaled() + 1;
}

std::string D3D12Terrain::readStatistics()
{
    const size_t n = counted_.names.size();
    const size_t tested = patchTests.size();
    std::vector<uint8_t> statistics, occlusion, ticks;
    if (n != 0) {
        statistics = readBack(queries.statisticsBack, n * sizeof(PassStatistics));
        ticks = readBack(queries.timestampsBack, 2 * n * 8);
    }
    if (n != 0 || tested != 0)
        occlusion = readBack(queries.occlusionBack, size_t(kPassOcclusion + n) * 8);
    return groundStatisticsTable(counted_.serial, counted_.names, asRecords<PassStatistics>(statistics, 0, n),
                                 asRecords<uint64_t>(occlusion, size_t(kPassOcclusion) * 8, n),
                                 asRecords<uint64_t>(ticks, 0, 2 * n), queries.frequency, patchTests,
                                 asRecords<uint64_t>(occlusion, 0, tested), patchesListed);
}

void D3D12Terrain::askPipelineStatistics(std::string& out, D3D12Gpu& gpu)
{
    if (counted_.done) {
        if (gpu.fence()->GetCompletedValue() < countedSubmission) {
            out += "the counted frame is not done yet - ask again\n";
        } else {
            report = readStatistics();
            counted_.done = false;
        }
    }
    if (!counted_.done)
        counted_.armed = true;
    out += report.empty() ? "armed: the next frame's ground is counted; ask again\n" : report;
}

} // namespace qv
