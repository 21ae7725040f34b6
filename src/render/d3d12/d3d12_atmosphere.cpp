// The physical sky's tables on this backend: made once (six tables and the sky table's
// readback), each rendered again only when its inputs change (the transmittance and the
// multiple scattering with a new fit, the sky and the air with a new fit or camera or
// surface altitude, the surface's sky with a new fit or surface altitude), the sky table
// read back once a fit asks for it, and the correction table uploaded when its entries
// change.
#include "render/atmosphere/atmo_correction.h"
#include "render/atmosphere/atmo_table_watch.h"
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/d3d12_resource_state.h"
#include "render/d3d12/d3d12_target_makers.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint8_t kConsoleGroup = 0;
constexpr uint8_t kBakeGroup = 2;
constexpr uint32_t kAtmosphereBlock = 3;
constexpr uint32_t kTransmittanceSlot = 4;
constexpr uint32_t kTableSampler = 2;
constexpr uint64_t kSkyReadbackBytes = 1u << 20;
constexpr uint32_t kTexelBytes = 16;

} // namespace

bool D3D12Renderer::Impl::makeAtmoTable(uint32_t width, uint32_t height, D3D12Texture& table)
{
    static constexpr float kZero[4] = {0, 0, 0, 0};
    table.reset();
    return makeTargetOfFormat(gpu, width, height, table, DXGI_FORMAT_R32G32B32A32_FLOAT, kZero);
}

bool D3D12Renderer::Impl::createAtmoTables()
{
    AtmosphereTables& t = atmosphere;
    if (t.transmittance.resource && t.sky.resource && t.skySurface.resource && t.multiple.resource &&
        t.airLight.resource && t.airTransmittance.resource && skyReadback.resource)
        return true;
    if (!makeAtmoTable(256, 128, t.transmittance) || !makeAtmoTable(256, 256, t.sky) ||
        !makeAtmoTable(256, 256, t.skySurface)) {
        atmosphereReason = "the device would not give us the atmosphere's tables";
        return false;
    }
    if (!makeAtmoTable(32, 32, t.multiple) || !makeAtmoTable(32, 4096, t.airLight) ||
        !makeAtmoTable(32, 4096, t.airTransmittance)) {
        atmosphereReason = "cannot allocate atmospheric transport tables";
        return false;
    }
    skyReadbackAsk = {4096, -1, -1.0f, -1.0f};
    skyReadback = gpu.createReadbackBuffer(kSkyReadbackBytes, nullptr);
    if (!skyReadback.resource) {
        atmosphereReason = "the device would not give us a readback buffer for the sky table";
        return false;
    }
    t.secondGroup = true;
    atmoWatch.forget();
    atmosphereReason.clear();
    return true;
}

void D3D12Renderer::Impl::bakeAtmoTable(const char* pixel, D3D12Texture& table, D3D12Texture* second,
                                        const AtmoConstants& block)
{
    D3D12DrawState& s = drawState;
    s.targets[0] = &table;
    s.targets[1] = second;
    s.targets[2] = nullptr;
    s.depthTarget = nullptr;
    s.target0View = 0;
    s.depthView = 0;
    s.targetsChanged = true;
    s.viewport = {0, 0, float(table.width), float(table.height), 0.0f, 1.0f};
    s.scissor = {0, 0, LONG(table.width), LONG(table.height)};
    s.desc.raster = fixedStates.solidRaster;
    s.setBlend(fixedStates.opaqueBlend, nullptr);
    s.depthStencil = fixedStates.noDepth;
    s.vertexProgram = programSet.program(kConsoleGroup, "bvs");
    s.desc.vertexProgram = s.vertexProgram ? s.vertexProgram->id : 0;
    s.desc.inputLayout = 0;
    s.pixelAsked = programSet.program(kBakeGroup, pixel);
    s.constants[kAtmosphereBlock] = gpu.uploadConstants(
        &block, uint32_t(sizeof block),
        std::max(uint32_t(sizeof block), programs.largestConstants()[kAtmosphereBlock]));
    if (s.samplers[kTableSampler] != fixedStates.linearClampSampler) {
        s.samplers[kTableSampler] = fixedStates.linearClampSampler;
        s.samplersChanged = true;
    }
    // The transmittance is read by the other tables, never while it is drawn itself.
    s.clearTextures();
    s.textures[kTransmittanceSlot] = &table == &atmosphere.transmittance ? nullptr : &atmosphere.transmittance;
    s.texturesChanged = true;
    if (!s.pixelAsked || !s.drawInstanced(3, 1, 0))
        ++drawFailures;
    else
        ++atmoBakes;
    s.clearTextures();
}

void D3D12Renderer::Impl::updateCorrectionTable()
{
    const AtmoCorrection& correction = resolve.atmosphere.correction;
    const std::vector<float> texels = correctionTexels(correction);
    const size_t rows = texels.size() / (4 * AtmoCorrection::columns);
    if (correction.rows <= 0 || rows == 0)
        return;
    D3D12Texture& table = atmosphere.skyRecords;
    if (!table.resource || table.height != uint32_t(correction.rows)) {
        D3D12TextureDesc desc;
        desc.width = AtmoCorrection::columns;
        desc.height = uint32_t(correction.rows);
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.shaderView = true;
        table.reset();
        if (!gpu.createCommittedTexture(desc, table, nullptr))
            return;
    }
    // Rows the correction holds fewer entries for than its count stay as they were.
    gpu.uploadTexels(table, texels.data(), int32_t(AtmoCorrection::columns * kTexelBytes), 0, 0,
                     AtmoCorrection::columns, uint32_t(std::min<size_t>(rows, table.height)), kTexelBytes, 0);
    correctionBuiltFor = int64_t(resolve.atmosphere.sampleSets);
}

void D3D12Renderer::Impl::readSkyTableBack()
{
    AtmoStage& sky = resolve.atmosphere;
    AtmoConstants fitting;
    sky.envConstants(fitting);
    D3D12Texture& table = atmosphere.sky;
    bakeAtmoTable("psAtmoSky", table, nullptr, fitting);
    const uint32_t side = uint32_t(AtmoStage::skyTableSize);
    const uint32_t pitch = skyReadbackAsk.size;
    gpu.openCommandList();
    gpu.transition(table, d3d12_state::copySource);
    gpu.flushBarriers();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = skyReadback.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = {0, {DXGI_FORMAT_R32G32B32A32_FLOAT, side, side, 1, pitch}};
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = table.resource.Get();
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    gpu.list()->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    // The fit waits for its table: the frame waits for the copy, then goes on in a list of
    // its own.
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    gpu.openCommandList();
    void* mapped = nullptr;
    const D3D12_RANGE range{0, size_t(pitch) * side};
    // A table that cannot be mapped is read again at the next frame.
    if (FAILED(skyReadback.resource->Map(0, &range, &mapped)) || !mapped)
        return;
    const std::vector<float> colours = skyTableColours(static_cast<const uint8_t*>(mapped), pitch, side);
    const D3D12_RANGE nothing{0, 0};
    skyReadback.resource->Unmap(0, &nothing);
    sky.checkSkyTable(colours);
    sky.tableReadBack = true;
    ++skyReadBacks;
}

bool D3D12Renderer::Impl::updateAtmosphere()
{
    if (!createAtmoTables())
        return false;
    AtmoStage& sky = resolve.atmosphere;
    const AtmoConstants& block = sky.constants;
    atmoWatch.take(sky.fitsAdopted, block);
    AtmosphereTables& t = atmosphere;
    if (atmoWatch.fitChanged) {
        const std::vector<float>& multiple = sky.model.multiScatteringTable;
        if (multiple.size() >= size_t(AtmoModel::scatteringRows) * AtmoModel::scatteringColumns * 4)
            gpu.uploadTexels(t.multiple, multiple.data(), int32_t(AtmoModel::scatteringColumns * kTexelBytes), 0, 0,
                             AtmoModel::scatteringColumns, AtmoModel::scatteringRows, kTexelBytes, 0);
        bakeAtmoTable("psAtmoT", t.transmittance, nullptr, block);
    }
    const bool readBack = sky.fitReady && !sky.tableReadBack;
    if (readBack)
        readSkyTableBack();
    if (atmoWatch.anyChanged || readBack) {
        bakeAtmoTable("psAtmoSky", t.sky, nullptr, block);
        bakeAtmoTable("psAtmoAir", t.airLight, &t.airTransmittance, block);
    }
    if (atmoWatch.surfaceChanged)
        bakeAtmoTable("psAtmoSky", t.skySurface, nullptr, surfaceViewBlock(block));
    if (int64_t(sky.sampleSets) != correctionBuiltFor)
        updateCorrectionTable();
    bindFrameConstants();
    return true;
}

} // namespace qv
