// The physical sky's tables on the Direct3D 11 backend: rendered on the first frame, again
// only for the inputs that changed, the sky table read back once a fit asks for it, and the
// correction table made for its row count.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "world/atmosphere/atmo_table_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11AtmosphereTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).skyMode = SkyMode::physical;
        AtmoStage& sky = D3D11HubProbe::scene(*impl).atmosphere;
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        sky.constants.atmoCam = {100.0f, 0.0f, 6360000.0f, 0.0f};
        sky.constants.atmoSurface = {0.0f, 0.0f, 0.0f, 0.0f};
        setCorrection(4, 1);
        D3D11HubProbe::context(*impl)->takeRecords();
    }

    void setCorrection(int rows, int sets)
    {
        AtmoStage& sky = D3D11HubProbe::scene(*impl).atmosphere;
        sky.correction.rows = rows;
        sky.correction.table.assign(size_t(rows) * AtmoCorrection::columns * 3, 0.5f);
        sky.sampleSets = sets;
    }

    // The table programs one frame's atmosphere step drew, in order.
    std::vector<std::string> frameTables()
    {
        impl->prepareAtmosphere();
        std::vector<std::string> drawn;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw)
                drawn.push_back(record.state.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint);
        return drawn;
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
};

using Tables = std::vector<std::string>;

TEST_F(D3D11AtmosphereTest, TablesAreRenderedAgainOnlyForTheInputsThatChanged)
{
    AtmoStage& sky = D3D11HubProbe::scene(*impl).atmosphere;
    EXPECT_EQ(frameTables(), (Tables{"psAtmoT", "psAtmoSky", "psAtmoAir", "psAtmoSky"})) << "the first frame";
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).renders(), 4u);
    EXPECT_EQ(frameTables(), Tables{}) << "the same fit, camera and surface";
    sky.constants.atmoSurface[0] = 12.0f;
    EXPECT_EQ(frameTables(), (Tables{"psAtmoSky", "psAtmoAir", "psAtmoSky"})) << "the surface alone";
    sky.constants.atmoCam[0] = 250.0f;
    EXPECT_EQ(frameTables(), (Tables{"psAtmoSky", "psAtmoAir"})) << "the camera alone";
    sky.fitsAdopted = 2;
    EXPECT_EQ(frameTables(), (Tables{"psAtmoT", "psAtmoSky", "psAtmoAir", "psAtmoSky"})) << "a new fit";
    EXPECT_EQ(frameTables(), Tables{});
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).readBacks(), 0u);

    // The frame shades with the tables once they and the correction table exist.
    impl->setupTargets();
    impl->drawFrame();
    EXPECT_TRUE(D3D11HubProbe::atmosphereOn(*impl));
    D3D11HubProbe::options(*impl).skyMode = SkyMode::modern;
    impl->drawFrame();
    EXPECT_FALSE(D3D11HubProbe::atmosphereOn(*impl));
}

TEST_F(D3D11AtmosphereTest, WithoutACorrectionTableTheFrameShadesWithoutTheAtmosphere)
{
    setCorrection(0, 1);
    impl->setupTargets();
    impl->drawFrame();
    EXPECT_TRUE(D3D11HubProbe::skyTables(*impl).made());
    EXPECT_FALSE(D3D11HubProbe::skyTables(*impl).correctionTable());
    EXPECT_FALSE(D3D11HubProbe::atmosphereOn(*impl));
}

TEST_F(D3D11AtmosphereTest, AFitThatAsksForItsSkyTableHasItReadBackOnce)
{
    AtmoStage& sky = D3D11HubProbe::scene(*impl).atmosphere;
    frameTables();
    sky.fitReady = true;
    sky.tableReadBack = false;
    // The fitting block's sky, then the frame's sky and air again.
    EXPECT_EQ(frameTables(), (Tables{"psAtmoSky", "psAtmoSky", "psAtmoAir"}));
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).readBacks(), 1u);
    EXPECT_TRUE(sky.tableReadBack);
    EXPECT_EQ(frameTables(), Tables{});
}

TEST_F(D3D11AtmosphereTest, TheCorrectionTableFollowsItsEntriesAndRowCount)
{
    frameTables();
    ASSERT_TRUE(D3D11HubProbe::skyTables(*impl).correctionTable());
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).correctionTable()->desc().height, 4u);
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).correctionTable()->desc().width, 32u);
    const gfx::D3d11Texture2D* first = D3D11HubProbe::skyTables(*impl).correctionTable().get();
    setCorrection(4, 1);
    frameTables();
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).correctionTable().get(), first) << "the same entries";
    setCorrection(6, 2);
    frameTables();
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).correctionTable()->desc().height, 6u);
    EXPECT_EQ(D3D11HubProbe::skyTables(*impl).correctionRows(), 6);
}

TEST(AtmoTableWatchTest, TheSurfacesSkyIsSeenFromTwoAboveTheSurface)
{
    const float r = 6360000.0f;
    const auto horizon = [r](float surface, float height) {
        return -std::atan2(std::sqrt((2.0f * (r + surface) + height) * height), r + surface) * 57.29578f;
    };
    struct Case {
        float surface;
        float camera;
    };
    for (const Case c : {Case{0.0f, 2.0f}, Case{100.0f, 102.0f}, Case{-5.0f, 1.0f}}) {
        AtmoConstants block;
        block.atmoCam = {500.0f, 0.0f, r, 0.0f};
        block.atmoSurface = {c.surface, 0.0f, 0.0f, 0.0f};
        const AtmoConstants seen = surfaceViewBlock(block);
        EXPECT_EQ(seen.atmoCam[0], c.camera) << c.surface;
        const float height = std::max(c.camera - c.surface, 1.0f);
        EXPECT_NEAR(seen.atmoSurface[1], horizon(c.surface, height), 1e-4f) << c.surface;
        EXPECT_NEAR(seen.atmoSurface[2], horizon(c.surface, height), 1e-4f) << c.surface;
        EXPECT_EQ(seen.atmoSurface[0], c.surface);
    }
}

TEST(AtmoTableWatchTest, TheCorrectionAndTheSkyTableAreRepacked)
{
    AtmoCorrection correction;
    correction.rows = 1;
    for (int i = 0; i < AtmoCorrection::columns * 3; ++i)
        correction.table.push_back(float(i));
    const std::vector<float> texels = correctionTexels(correction);
    ASSERT_EQ(texels.size(), 32u * 4);
    EXPECT_EQ((std::vector<float>(texels.begin() + 4, texels.begin() + 8)), (std::vector<float>{3, 4, 5, 0}));

    // Two rows of two texels, 48 bytes apart: alpha and the row's padding are dropped.
    std::vector<float> table(24, -1.0f);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 8; ++i)
            table[size_t(row) * 12 + size_t(i)] = float(row * 10 + i);
    const std::vector<float> colours = skyTableColours(reinterpret_cast<const uint8_t*>(table.data()), 48, 2);
    EXPECT_EQ(colours, (std::vector<float>{0, 1, 2, 4, 5, 6, 10, 11, 12, 14, 15, 16}));
}

} // namespace
} // namespace qv
