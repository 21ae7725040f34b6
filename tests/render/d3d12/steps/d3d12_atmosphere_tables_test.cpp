// The physical sky's tables on the Direct3D 12 backend: made once at their sizes with the sky
// table's readback, rendered on the first ready frame through the executor, again only for
// the inputs that changed, the sky table read back once for the stage's sun check, the sky
// records' table made for its row count, and the frame drawing the atmosphere only once the
// sky's records exist.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "world/atmosphere/atmo_correction.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/render_settings/renderer_options.h"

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
        RendererOptions options = D3D12HubProbe::planes(*impl).options();
        options.skyMode = SkyMode::physical;
        D3D12HubProbe::planes(*impl).setOptions(options);
        AtmoStage& sky = D3D12HubProbe::resolve(*impl).atmosphere;
        sky.options = &D3D12HubProbe::planes(*impl).options();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        sky.constants.atmoCam = {100.0f, 0.0f, 6360000.0f, 0.0f};
        sky.constants.atmoSurface = {0.0f, 0.0f, 0.0f, 0.0f};
        setRecords(4, 1);
    }

    void setRecords(int rows, int sets)
    {
        AtmoStage& sky = D3D12HubProbe::resolve(*impl).atmosphere;
        sky.correction.rows = rows;
        sky.correction.table.assign(size_t(rows) * AtmoCorrection::columns * 3, 0.5f);
        sky.sampleSets = sets;
    }

    // The tables one frame's atmosphere step rendered.
    uint64_t frameTables()
    {
        const uint64_t before = D3D12HubProbe::atmosphere(*impl).rendered;
        D3D12HubProbe::gpu(*impl).openCommandList();
        impl->updateAtmosphereTables();
        return D3D12HubProbe::atmosphere(*impl).rendered - before;
    }

    // The first texel of a table, after the GPU has drawn it.
    std::array<float, 4> firstTexel(D3D12Texture& table)
    {
        std::string error;
        D3D12HostBuffer host = D3D12HubProbe::gpu(*impl).createReadbackBuffer(uint64_t(table.width) * 16 * table.height,
                                                                              &error);
        EXPECT_TRUE(host.resource) << error;
        D3D12HubProbe::gpu(*impl).copyTextureToHost(host, table, table.width * 16, 0);
        D3D12HubProbe::gpu(*impl).finish();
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
    AtmoStage& sky = D3D12HubProbe::resolve(*impl).atmosphere;
    AtmosphereTables& a = D3D12HubProbe::atmosphere(*impl);
    // The first frame: the transmittance, the sky, the air's two and the surface's sky.
    EXPECT_EQ(frameTables(), 4u) << a.reason;
    EXPECT_EQ(a.refused, 0u) << D3D12HubProbe::drawState(*impl).failure;
    EXPECT_TRUE(a.secondGroup);
    EXPECT_EQ(D3D12HubProbe::drawState(*impl).textures[50], &a.multiple);
    EXPECT_EQ(D3D12HubProbe::drawState(*impl).textures[53], &a.skySurface);
    EXPECT_EQ(D3D12HubProbe::drawState(*impl).textures[6], &a.skyRecords);
    EXPECT_EQ(a.airLight.height, 4096u);
    EXPECT_EQ(a.airTransmittance.width, 32u);
    // Drawn through the executor: the transmittance at the ground looking up is a fraction.
    const std::array<float, 4> t = firstTexel(a.transmittance);
    EXPECT_TRUE(std::isfinite(t[0]) && t[0] > 0.0f && t[0] <= 1.0f) << t[0];

    EXPECT_EQ(frameTables(), 0u) << "the same fit, camera and surface";
    EXPECT_EQ(D3D12HubProbe::drawState(*impl).textures[51], &a.airLight) << "the second group is bound all the same";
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
    RendererOptions options = D3D12HubProbe::planes(*impl).options();
    options.skyMode = SkyMode::modern;
    D3D12HubProbe::planes(*impl).setOptions(options);
    sky.fitsAdopted = 3;
    EXPECT_EQ(frameTables(), 0u);
}

using D3D12AtmosphereFrameTest = D3D12RendererRig;

TEST_F(D3D12AtmosphereFrameTest, TheTablesAreMadeOnceAtTheirSizes)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(impl.createAtmoTables()) << D3D12HubProbe::atmosphere(impl).reason;
    const AtmosphereTables& t = D3D12HubProbe::atmosphere(impl);
    struct Size {
        const D3D12Texture* table;
        uint32_t width, height;
    };
    for (const Size& s :
         {Size{&t.transmittance, 256, 128}, Size{&t.sky, 256, 256}, Size{&t.skySurface, 256, 256},
          Size{&t.multiple, 32, 32}, Size{&t.airLight, 32, 4096}, Size{&t.airTransmittance, 32, 4096}}) {
        EXPECT_EQ(s.table->width, s.width);
        EXPECT_EQ(s.table->height, s.height);
        EXPECT_EQ(s.table->format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    }
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).skyReadback.size, 1u << 20);
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).skyReadbackAsk.size, 4096u);
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).skyReadbackAsk.request, -1);
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).reason, "");
    const auto* sky = t.sky.resource.Get();
    ASSERT_TRUE(impl.createAtmoTables());
    EXPECT_EQ(t.sky.resource.Get(), sky) << "made once";
}

TEST_F(D3D12AtmosphereFrameTest, TheFrameBakesTheTablesWhenTheirInputsChange)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.skyMode = SkyMode::physical;
    D3D12HubProbe::planes(impl).setOptions(options);
    AtmoStage& sky = D3D12HubProbe::resolve(impl).atmosphere;
    // A backdrop record the resolve routed to the medium, drawn plainly while the frame has
    // no atmosphere.
    ConsoleBatch backdrop;
    backdrop.batchKind = BatchKind::draw;
    backdrop.skyCode = 10.0f;
    backdrop.vertexCount = 3;
    D3D12HubProbe::builder(impl).vertices.assign(3, ConsoleVertex{});
    D3D12HubProbe::builder(impl).batches = {backdrop};
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).rendered, 0u) << "the sky's inputs are not all there";
    EXPECT_EQ(D3D12HubProbe::batchCounts(impl).extraPasses, 1u);
    D3D12HubProbe::builder(impl).batches.clear();

    sky.switches = {true, true, true, true};
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).rendered, 4u)
        << "the transmittance, the sky, the air and the surface's sky";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_FALSE(D3D12HubProbe::frameAtmosphere(impl)) << "no correction yet";

    sky.correction.rows = 2;
    sky.correction.table.assign(size_t(2) * AtmoCorrection::columns * 3, 0.5f);
    sky.sampleSets = 1;
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).rendered, 4u) << "nothing changed the tables";
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).skyRecords.height, 2u);
    EXPECT_TRUE(D3D12HubProbe::frameAtmosphere(impl));

    sky.constants.atmoCam[0] += 100.0f; // the camera climbed: the sky and the air again
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).rendered, 6u);

    // A fit that asks for its table: the sky baked from the fit's block, read back once, and
    // the frame's sky baked again from its own.
    sky.fitReady = true;
    sky.tableReadBack = false;
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_TRUE(sky.tableReadBack);
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).sunChecks, 1u);
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).rendered, 9u);
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::atmosphere(impl).sunChecks, 1u) << "once a fit";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    // The report's tables line counts what these frames baked and read back.
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("\n      tables: 9 bakes, 1 read back; correction texture 2 rows; 1 backdrop batches "),
              std::string::npos)
        << report;
}

} // namespace
} // namespace qv::test
