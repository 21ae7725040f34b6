// The physical sky's tables on Direct3D 11: made on the first frame that wants them, each
// rendered again only when its inputs change (the transmittance and the multiple scattering
// with a new fit, the sky and the air with a new fit or camera or surface altitude, the
// surface's sky with a new fit or surface altitude), the sky table read back once a fit asks
// for it, the correction table uploaded when its entries change, and the tables bound.
#include "render/d3d11/sky/d3d11_sky_tables.h"

#include "world/atmosphere/atmo_stage.h"

#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kFirstTableSlot = 4;      // t4 to t6: transmittance, sky, correction
constexpr uint32_t kFirstTransportSlot = 50; // t50 to t53: multiple scattering, air, surface sky
constexpr uint32_t kTableRowBytes = 32 * 16;

constexpr gfx::ShaderStage kTableStages[] = {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel,
                                             gfx::ShaderStage::Compute};

} // namespace

bool D3D11SkyTables::createAtmosphereTables(gfx::D3d11Device& device)
{
    if (made_)
        return true;
    AtmoTables made;
    if (!makeAtmoTables(device, made, status_))
        return false;
    // The multiple scattering is uploaded, never drawn into.
    made.tables[AtmoTables::multiScattering].target.reset();
    gfx::D3d11Texture2DDesc desc = made.tables[AtmoTables::sky].texture->desc();
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::Ref<gfx::D3d11Texture2D> readBack;
    if (gfx::failed(device.createTexture2D(desc, nullptr, readBack))) {
        status_ = "the device would not give us a staging copy of the sky table";
        return false;
    }
    tables_ = made;
    skyReadBack_ = readBack;
    made_ = true;
    watch_.forget();
    status_.clear();
    return true;
}

void D3D11SkyTables::render(const D3D11SkyDraw& draw, gfx::D3d11Shader* program, AtmoTableTexture& table,
                            uint32_t width, uint32_t height, AtmoTableTexture* second)
{
    gfx::D3d11Context& context = draw.context;
    gfx::D3d11ShaderResourceView* none[3] = {};
    context.setShaderResources(gfx::ShaderStage::Pixel, kFirstTableSlot, 3, none);
    gfx::D3d11RenderTargetView* targets[2] = {table.target.get(), second ? second->target.get() : nullptr};
    context.setRenderTargets(second ? 2 : 1, targets, nullptr);
    const gfx::D3d11Viewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    const gfx::D3d11Rect scissor{0, 0, int32_t(width), int32_t(height)};
    context.setViewports(1, &viewport);
    context.setScissorRects(1, &scissor);
    context.setRasterizerState(draw.rasterizer);
    context.setInputLayout(nullptr);
    context.setTopology(gfx::D3d11Topology::TriangleList);
    context.setShader(gfx::ShaderStage::Vertex, draw.vertex);
    context.setShader(gfx::ShaderStage::Pixel, program);
    gfx::D3d11Buffer* atmo = draw.block;
    context.setConstantBuffers(gfx::ShaderStage::Pixel, kAtmoBlock, 1, &atmo);
    gfx::D3d11SamplerState* linear = draw.linear;
    context.setSamplers(gfx::ShaderStage::Pixel, 2, 1, &linear);
    // The transmittance is read by the other tables, never while it is drawn itself.
    AtmoTableTexture& transmittance = tables_.tables[AtmoTables::transmittance];
    gfx::D3d11ShaderResourceView* read = &table == &transmittance ? nullptr : transmittance.view.get();
    context.setShaderResources(gfx::ShaderStage::Pixel, kFirstTableSlot, 1, &read);
    context.setBlendState(draw.blend, nullptr, 0xFFFFFFFFu);
    context.setDepthStencilState(draw.depthOff, 0);
    context.draw(3, 0);
    context.setRenderTargets(0, nullptr, nullptr);
    context.setShaderResources(gfx::ShaderStage::Pixel, kFirstTableSlot, 3, none);
    ++renders_;
}

void D3D11SkyTables::readSkyTableBack(const D3D11SkyDraw& draw, AtmoStage& sky)
{
    gfx::D3d11Context& context = draw.context;
    AtmoConstants fitting;
    sky.envConstants(fitting);
    draw.upload(draw.block, &fitting, sizeof fitting);
    AtmoTableTexture& table = tables_.tables[AtmoTables::sky];
    render(draw, draw.sky, table, AtmoStage::skyTableSize, AtmoStage::skyTableSize, nullptr);
    context.copyResource(*skyReadBack_, *table.texture);
    gfx::D3d11Mapped mapped;
    // A table that cannot be mapped is read again at the next frame.
    if (gfx::failed(context.map(*skyReadBack_, 0, gfx::D3d11MapKind::Read, mapped)))
        return;
    const std::vector<float> colours = skyTableColours(mapped.data, mapped.rowPitch, AtmoStage::skyTableSize);
    context.unmap(*skyReadBack_, 0);
    sky.checkSkyTable(colours);
    sky.tableReadBack = true;
    ++readBacks_;
}

void D3D11SkyTables::prepare(const D3D11SkyDraw& draw, AtmoStage& sky)
{
    if (!createAtmosphereTables(draw.device))
        return;
    gfx::D3d11Context& context = draw.context;
    const AtmoConstants& block = sky.constants;
    watch_.take(sky.fitsAdopted, block);
    gfx::D3d11ShaderResourceView* none[4] = {};
    for (const gfx::ShaderStage stage : kTableStages)
        context.setShaderResources(stage, kFirstTransportSlot, 4, none);
    draw.upload(draw.block, &block, sizeof block);

    std::array<AtmoTableTexture, AtmoTables::count>& tables = tables_.tables;
    if (watch_.fitChanged) {
        const std::vector<float>& multiple = sky.model.multiScatteringTable;
        if (multiple.size() >= size_t(AtmoModel::scatteringRows) * AtmoModel::scatteringColumns * 4)
            context.updateSubresource(*tables[AtmoTables::multiScattering].texture, 0, nullptr, multiple.data(),
                                      kTableRowBytes, 0);
        render(draw, draw.transmittance, tables[AtmoTables::transmittance], 256, 128, nullptr);
    }
    gfx::D3d11ShaderResourceView* multiple = tables[AtmoTables::multiScattering].view.get();
    context.setShaderResources(gfx::ShaderStage::Pixel, kFirstTransportSlot, 1, &multiple);

    const bool readBack = sky.fitReady && !sky.tableReadBack;
    if (readBack)
        readSkyTableBack(draw, sky);
    draw.upload(draw.block, &block, sizeof block);
    if (watch_.anyChanged || readBack) {
        render(draw, draw.sky, tables[AtmoTables::sky], 256, 256, nullptr);
        render(draw, draw.air, tables[AtmoTables::airLight], 32, 4096, &tables[AtmoTables::airTransmittance]);
    }
    if (watch_.surfaceChanged) {
        const AtmoConstants seen = surfaceViewBlock(block);
        draw.upload(draw.block, &seen, sizeof seen);
        render(draw, draw.sky, tables[AtmoTables::skySurface], 256, 256, nullptr);
        draw.upload(draw.block, &block, sizeof block);
    }
    if (int64_t(sky.sampleSets) != correctionBuiltFor_)
        updateCorrectionTable(draw, sky);
    gfx::D3d11ShaderResourceView* transport[4] = {multiple, tables[AtmoTables::airLight].view.get(),
                                                  tables[AtmoTables::airTransmittance].view.get(),
                                                  tables[AtmoTables::skySurface].view.get()};
    for (const gfx::ShaderStage stage : kTableStages)
        context.setShaderResources(stage, kFirstTransportSlot, 4, transport);
}

void D3D11SkyTables::updateCorrectionTable(const D3D11SkyDraw& draw, const AtmoStage& sky)
{
    const AtmoCorrection& correction = sky.correction;
    const std::vector<float> texels = correctionTexels(correction);
    if (correction.rows <= 0 || texels.empty())
        return;
    if (!correctionTable_ || correctionRows_ != correction.rows) {
        correctionTable_.reset();
        correctionView_.reset();
        correctionRows_ = 0;
        gfx::D3d11Texture2DDesc desc;
        desc.width = AtmoCorrection::columns;
        desc.height = uint32_t(correction.rows);
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.bindFlags = gfx::kBindShaderResource;
        if (gfx::failed(draw.device.createTexture2D(desc, nullptr, correctionTable_)) ||
            gfx::failed(draw.device.createShaderResourceView(*correctionTable_, nullptr, correctionView_))) {
            correctionTable_.reset();
            correctionView_.reset();
            return;
        }
        correctionRows_ = correction.rows;
    }
    // Rows the correction holds fewer entries for than its count stay as they were.
    const size_t rows = texels.size() / (4 * AtmoCorrection::columns);
    if (rows == 0)
        return;
    const gfx::Box box{0, 0, 0, AtmoCorrection::columns, uint32_t(rows), 1};
    draw.context.updateSubresource(*correctionTable_, 0, &box, texels.data(), kTableRowBytes, 0);
    correctionBuiltFor_ = int64_t(sky.sampleSets);
}

void D3D11SkyTables::bind(gfx::D3d11Context& context) const
{
    gfx::D3d11ShaderResourceView* tables[3] = {tables_.tables[AtmoTables::transmittance].view.get(),
                                               tables_.tables[AtmoTables::sky].view.get(), correctionView_.get()};
    for (const gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel})
        context.setShaderResources(stage, kFirstTableSlot, 3, tables);
}

} // namespace qv
