// The physical sky's tables on the Direct3D 12 backend: made and rendered on the first ready
// frame through the executor, again only for the inputs that changed, the sky table read
// back once for the stage's sun check, and the sky records' table made for its row count.
#include "d3d12_renderer_rig.h"

#include "render/atmosphere/atmo_correction.h"
#include "render/atmosphere/atmo_stage.h"
#include "render/options/renderer_options.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

class D3D12AtmosphereTablesTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        RendererOptions options = impl->planes.options();
        options.skyMode = SkyMode::physical;
        impl->planes.setOptions(options);
        AtmoStage& sky = impl->resolve.atmosphere;
        sky.options = &impl->planes.options();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        sky.constants.atmoCam = {100.0f, 0.0f, 6360000.0f, 0.0f};
        sky.constants.atmoSurface = {0.0f, 0.0f, 0.0f, 0.0f};
        setRecords(4, 1);
    }

    void setRecords(int rows, int sets)
    {
        AtmoStage& sky = impl->resolve.atmosphere;
        sky.correction.rows = rows;
        sky.correction.table.assign(size_t(rows) * AtmoCorrection::columns * 3, 0.5f);
        sky.sampleSets = sets;
    }

    // The tables one frame's atmosphere step rendered.
    uint64_t frameTables()
    {
        const uint64_t before = impl->atmosphere.rendered;
        impl->gpu.openCommandList();
        impl->updateAtmosphereTables();
        return impl->atmosphere.rendered - before;
    }

    // The first texel of a table, after the GPU has drawn it.
    std::array<float, 4> firstTexel(D3D12Texture& table)
    {
        std::string error;
        D3D12HostBuffer host = impl->gpu.createReadbackBuffer(uint64_t(table.width) * 16 * table.height, &error);
        EXPECT_TRUE(host.resource) << error;
        impl->gpu.copyTextureToHost(host, table, table.width * 16, 0);
        impl->gpu.finish();
        void* mapped = nullptr;
        std::array<float, 4> texel{};
        const D3D12_RANGE read{0, 16};
        if (SUCCEEDED(host.resource->Map(0, &read, &mapped)) && mapped) {
            std::memcpy(texel.data(), mapped, 16);
            host.resource->Unmap(0, nullptr);
        }
        return texel;
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
};

TEST_F(D3D12AtmosphereTablesTest, TablesAreRenderedAgainOnlyForTheInputsThatChanged)
{
    AtmoStage& sky = impl->resolve.atmosphere;
    AtmosphereTables& a = impl->atmosphere;
    // The first frame: the transmittance, the sky, the air's two and the surface's sky.
    EXPECT_EQ(frameTables(), 4u) << a.reason;
    EXPECT_EQ(a.refused, 0u) << impl->drawState.failure;
    EXPECT_TRUE(a.secondGroup);
    EXPECT_EQ(impl->drawState.textures[50], &a.multiple);
    EXPECT_EQ(impl->drawState.textures[53], &a.skySurface);
    EXPECT_EQ(impl->drawState.textures[6], &a.skyRecords);
    EXPECT_EQ(a.airLight.height, 4096u);
    EXPECT_EQ(a.airTransmittance.width, 32u);
    // Drawn through the executor: the transmittance at the ground looking up is a fraction.
    const std::array<float, 4> t = firstTexel(a.transmittance);
    EXPECT_TRUE(std::isfinite(t[0]) && t[0] > 0.0f && t[0] <= 1.0f) << t[0];

    EXPECT_EQ(frameTables(), 0u) << "the same fit, camera and surface";
    EXPECT_EQ(impl->drawState.textures[51], &a.airLight) << "the second group is bound all the same";
    sky.constants.atmoSurface[0] = 12.0f;
    EXPECT_EQ(frameTables(), 3u) << "the surface alone: the sky, the air and the surface's sky";
    sky.constants.atmoCam[0] = 250.0f;
    EXPECT_EQ(frameTables(), 2u) << "the camera alone: the sky and the air";
    sky.fitsAdopted = 2;
    EXPECT_EQ(frameTables(), 4u) << "a new fit";
    EXPECT_EQ(a.renderedFit, 2);
    EXPECT_EQ(a.sunChecks, 0u);

    // A fit that asks for its sky table has it read back once, then the frame's sky and air.
    sky.fitReady = true;
    sky.tableReadBack = false;
    EXPECT_EQ(frameTables(), 3u);
    EXPECT_EQ(a.sunChecks, 1u);
    EXPECT_TRUE(sky.tableReadBack);
    EXPECT_EQ(frameTables(), 0u);

    // The sky records' table: made for 4 rows, kept for the same rows, remade for 6.
    EXPECT_EQ(a.skyRecords.height, 4u);
    EXPECT_EQ(a.skyRecords.format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    const ID3D12Resource* first = a.skyRecords.resource.Get();
    setRecords(4, 2);
    frameTables();
    EXPECT_EQ(a.skyRecords.resource.Get(), first);
    EXPECT_EQ(a.recordsUploaded, 2);
    setRecords(6, 3);
    frameTables();
    EXPECT_EQ(a.skyRecords.height, 6u);

    // Without the physical sky nothing is rendered.
    RendererOptions options = impl->planes.options();
    options.skyMode = SkyMode::modern;
    impl->planes.setOptions(options);
    sky.fitsAdopted = 3;
    EXPECT_EQ(frameTables(), 0u);
}

} // namespace
} // namespace qv::test
