// The physical sky's tables on this backend: made once with their readback, baked by the
// frame when their inputs change and not otherwise, the sky table read back once a fit, and
// the frame drawing the atmosphere only once the sky's correction exists.
#include "d3d12_renderer_rig.h"

#include "render/atmosphere/atmo_correction.h"
#include "render/atmosphere/atmo_stage.h"

namespace qv::test {
namespace {

using D3D12AtmosphereTest = D3D12RendererRig;

TEST_F(D3D12AtmosphereTest, TheTablesAreMadeOnceAtTheirSizes)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(impl.createAtmoTables()) << impl.atmosphereReason;
    const AtmosphereTables& t = impl.atmosphere;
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
    EXPECT_EQ(impl.skyReadback.size, 1u << 20);
    EXPECT_EQ(impl.skyReadbackAsk.size, 4096u);
    EXPECT_EQ(impl.skyReadbackAsk.request, -1);
    EXPECT_EQ(impl.atmosphereReason, "");
    const auto* sky = t.sky.resource.Get();
    ASSERT_TRUE(impl.createAtmoTables());
    EXPECT_EQ(t.sky.resource.Get(), sky) << "made once";
}

TEST_F(D3D12AtmosphereTest, TheFrameBakesTheTablesWhenTheirInputsChange)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = impl.planes.options();
    options.skyMode = SkyMode::physical;
    impl.planes.setOptions(options);
    AtmoStage& sky = impl.resolve.atmosphere;
    impl.builder.batches.clear();
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_EQ(impl.atmoBakes, 0u) << "the sky's inputs are not all there";

    sky.switches = {true, true, true, true};
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_EQ(impl.atmoBakes, 4u) << "the transmittance, the sky, the air and the surface's sky";
    EXPECT_EQ(impl.drawFailures, 0u) << impl.drawState.failure;
    EXPECT_FALSE(impl.frameAtmosphere) << "no correction yet";

    sky.correction.rows = 2;
    sky.correction.table.assign(size_t(2) * AtmoCorrection::columns * 3, 0.5f);
    sky.sampleSets = 1;
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_EQ(impl.atmoBakes, 4u) << "nothing changed the tables";
    EXPECT_EQ(impl.atmosphere.skyRecords.height, 2u);
    EXPECT_TRUE(impl.frameAtmosphere);

    sky.constants.atmoCam[0] += 100.0f; // the camera climbed: the sky and the air again
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_EQ(impl.atmoBakes, 6u);

    // A fit that asks for its table: the sky baked from the fit's block, read back once, and
    // the frame's sky baked again from its own.
    sky.fitReady = true;
    sky.tableReadBack = false;
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_TRUE(sky.tableReadBack);
    EXPECT_EQ(impl.skyReadBacks, 1u);
    EXPECT_EQ(impl.atmoBakes, 9u);
    ++impl.framesHooked;
    impl.drawFrame();
    EXPECT_EQ(impl.skyReadBacks, 1u) << "once a fit";
    EXPECT_EQ(impl.drawFailures, 0u) << impl.drawState.failure;
}

} // namespace
} // namespace qv::test
