// The physical sky's tables on Direct3D 12: made with the sky table's readback on the first
// frame whose atmosphere is ready, each rendered again only when its inputs change, the sky
// table read back for the stage's sun check until it is done, the sky records uploaded when
// they change, and the second group bound at t50 to t53.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "world/atmosphere/atmo_correction.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/render_settings/renderer_options.h"

#include <cstring>

namespace qv {

namespace {

constexpr uint8_t kAtmoGroup = 2;
constexpr uint8_t kBlitGroup = 0;
constexpr uint32_t kAtmoBlock = 3;
constexpr uint32_t kTableRowBytes = 32 * 16;

constexpr uint64_t kSkyReadbackBytes = 1u << 20;

// The sky records' table, uploaded, never drawn into.
bool makeRecordsTable(D3D12Gpu& gpu, D3D12Texture& table, uint32_t rows, std::string& reason)
{
    D3D12TextureDesc desc;
    desc.width = AtmoCorrection::columns;
    desc.height = rows;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.shaderView = true;
    std::string why;
    if (gpu.createCommittedTexture(desc, table, &why))
        return true;
    reason = "the atmosphere's tables were refused: " + why;
    return false;
}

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
        t.airLight.resource && t.airTransmittance.resource && t.skyReadback.resource)
        return true;
    if (!makeAtmoTable(256, 128, t.transmittance) || !makeAtmoTable(256, 256, t.sky) ||
        !makeAtmoTable(256, 256, t.skySurface)) {
        t.reason = "the device would not give us the atmosphere's tables";
        return false;
    }
    if (!makeAtmoTable(32, 32, t.multiple) || !makeAtmoTable(32, 4096, t.airLight) ||
        !makeAtmoTable(32, 4096, t.airTransmittance)) {
        t.reason = "cannot allocate atmospheric transport tables";
        return false;
    }
    t.skyReadbackAsk = {};
    t.skyReadback = gpu.createReadbackBuffer(kSkyReadbackBytes, nullptr);
    if (!t.skyReadback.resource) {
        t.reason = "the device would not give us a readback buffer for the sky table";
        return false;
    }
    // New tables hold nothing yet: every one is rendered again.
    t.watch.forget();
    t.renderedFit = -1;
    t.reason.clear();
    return true;
}

void D3D12Renderer::Impl::renderAtmosphereTable(const D3D12Program* program, D3D12Texture& table, uint32_t width,
                                                uint32_t height, D3D12Texture* second)
{
    D3D12DrawState& s = drawState;
    s.targets[0] = &table;
    s.targets[1] = second;
    s.targets[2] = nullptr;
    s.depthTarget = nullptr;
    s.target0View = 0;
    s.depthView = 0;
    s.targetsChanged = true;
    s.viewport = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    s.scissor = {0, 0, LONG(width), LONG(height)};
    s.desc.raster = fixedStates.solidRaster;
    s.vertexProgram = programSet.program(kBlitGroup, "bvs");
    s.desc.vertexProgram = s.vertexProgram ? s.vertexProgram->id : 0;
    s.pixelAsked = program;
    s.desc.inputLayout = 0;
    if (s.samplers[2] != fixedStates.linearClampSampler) {
        s.samplers[2] = fixedStates.linearClampSampler;
        s.samplersChanged = true;
    }
    // The transmittance is read by the other tables, never while it is drawn itself.
    s.textures[4] = &table == &atmosphere.transmittance || !atmosphere.transmittance.resource
                        ? nullptr
                        : &atmosphere.transmittance;
    s.textures[5] = s.textures[6] = nullptr;
    s.texturesChanged = true;
    s.setBlend(fixedStates.consoleBlend[0], nullptr);
    s.depthStencil = fixedStates.noDepth;
    s.stencilRef = 0;
    if (!program || !s.drawInstanced(3, 1, 0))
        ++atmosphere.refused;
    s.textures[4] = nullptr;
    s.texturesChanged = true;
    ++atmosphere.rendered;
}

void D3D12Renderer::Impl::uploadSkyTable()
{
    const AtmoCorrection& records = resolve.atmosphere.correction;
    const std::vector<float> texels = correctionTexels(records);
    if (records.rows <= 0 || texels.empty())
        return;
    AtmosphereTables& a = atmosphere;
    if (!a.skyRecords.resource || a.recordRows != uint32_t(records.rows)) {
        a.skyRecords.reset();
        a.recordRows = 0;
        // A table that cannot be made leaves t6 as it was, and is tried again next frame.
        if (!makeRecordsTable(gpu, a.skyRecords, uint32_t(records.rows), a.reason))
            return;
        a.recordRows = uint32_t(records.rows);
    }
    const uint32_t rows = uint32_t(std::min<size_t>(texels.size() / (4 * AtmoCorrection::columns), a.recordRows));
    if (rows > 0)
        gpu.uploadTexels(a.skyRecords, texels.data(), int32_t(kTableRowBytes), 0, 0, AtmoCorrection::columns, rows, 16,
                         0);
    a.recordsUploaded = resolve.atmosphere.sampleSets;
}

bool D3D12Renderer::Impl::updateAtmosphereTables()
{
    AtmoStage& sky = resolve.atmosphere;
    if (planes.options().skyMode != SkyMode::physical || !gpu.device())
        return false;
    // This backend draws the fitted atmosphere once its tables are made.
    sky.drawEnabled = createAtmoTables();
    if (!sky.drawEnabled || !sky.ready())
        return false;
    AtmosphereTables& a = atmosphere;
    // Saved around the tables' draws: what the frame's own draws set up before them.
    const D3D12_RECT scissor = drawState.scissor;
    const D3D12_DEPTH_STENCIL_DESC depth = drawState.depthStencil;
    const uint32_t stencil = drawState.stencilRef;
    const D3D12_BLEND_DESC blend = drawState.blend;
    float factor[4];
    std::memcpy(factor, drawState.blendFactor, sizeof factor);

    const AtmoConstants block = sky.constants;
    a.watch.take(sky.fitsAdopted, block);
    for (uint32_t slot = 50; slot <= 53; ++slot)
        drawState.textures[slot] = nullptr;
    const uint32_t blockBytes = uint32_t(sizeof block);
    const uint32_t minimum = std::max(blockBytes, programs.largestConstants()[kAtmoBlock]);
    const auto stage = [&](const AtmoConstants& rows) {
        drawState.constants[kAtmoBlock] = gpu.uploadConstants(&rows, blockBytes, minimum);
    };
    stage(block);
    const D3D12Program* tableT = programSet.program(kAtmoGroup, "psAtmoT");
    const D3D12Program* tableSky = programSet.program(kAtmoGroup, "psAtmoSky");
    const D3D12Program* tableAir = programSet.program(kAtmoGroup, "psAtmoAir");
    if (a.watch.fitChanged) {
        const std::vector<float>& multiple = sky.model.multiScatteringTable;
        if (multiple.size() >= size_t(AtmoModel::scatteringRows) * AtmoModel::scatteringColumns * 4)
            gpu.uploadTexels(a.multiple, multiple.data(), int32_t(kTableRowBytes), 0, 0, 32, 32, 16, 0);
        renderAtmosphereTable(tableT, a.transmittance, 256, 128, nullptr);
        a.renderedFit = sky.fitsAdopted;
    }

    // The sun check: the sky table of the fit's own block read back once the GPU drew it.
    const bool check = sky.fitReady && !sky.tableReadBack;
    if (check) {
        AtmoConstants fitting;
        sky.envConstants(fitting);
        stage(fitting);
        renderAtmosphereTable(tableSky, a.sky, AtmoStage::skyTableSize, AtmoStage::skyTableSize, nullptr);
        const uint32_t pitch = a.skyReadbackAsk.size;
        const D3D12_RANGE read{0, size_t(pitch) * AtmoStage::skyTableSize};
        gpu.copyTextureToHost(a.skyReadback, a.sky, pitch, 0);
        gpu.finish();
        gpu.openCommandList();
        // A readback that cannot be mapped skips the check for this request.
        void* mapped = nullptr;
        if (SUCCEEDED(a.skyReadback.resource->Map(0, &read, &mapped)) && mapped) {
            const std::vector<float> colours = skyTableColours(static_cast<const uint8_t*>(mapped), pitch,
                                                               AtmoStage::skyTableSize);
            const D3D12_RANGE written{0, 0};
            a.skyReadback.resource->Unmap(0, &written);
            sky.checkSkyTable(colours);
            sky.tableReadBack = true;
            ++a.sunChecks;
        }
    }
    stage(block);
    if (a.watch.anyChanged || check) {
        renderAtmosphereTable(tableSky, a.sky, 256, 256, nullptr);
        renderAtmosphereTable(tableAir, a.airLight, 32, 4096, &a.airTransmittance);
    }
    if (a.watch.surfaceChanged) {
        stage(surfaceViewBlock(block));
        renderAtmosphereTable(tableSky, a.skySurface, 256, 256, nullptr);
        stage(block);
    }
    if (int64_t(sky.sampleSets) != a.recordsUploaded)
        uploadSkyTable();
    a.secondGroup = true;
    bindAtmosphere();
    drawState.scissor = scissor;
    drawState.depthStencil = depth;
    drawState.stencilRef = stencil;
    drawState.setBlend(blend, factor);
    return true;
}

} // namespace qv
