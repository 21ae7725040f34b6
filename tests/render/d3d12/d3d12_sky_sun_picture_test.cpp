// The title's sky and sun drawn by the Direct3D 12 backend through the Vulkan executor: the
// sky's gradient row by row, and the sun's body where the title's sun law puts it rather
// than where the game drew it.
#include "d3d12_renderer_rig.h"

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/sun_record.h"
#include "core/title_module.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "world/sun/sun_fixtures.h"

#include <cstdlib>

namespace qv::test {
namespace {

// The title's part number of its sky gradient.
constexpr int skyGradient = 4;

// A title whose shaded untextured draws are its sky's gradient and whose textured draws are
// its sun's body, placed by the known record on the straight camera: the disc's corners at
// (45, 20) and (55, 30), its shade 77.
class SkyTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd& command) override { return command.depth == 0 && command.shaded ? skyGradient : 0; }
    int sunKindOf(const DrawCmd& command) override { return command.depth != 0 ? 1 : 0; }
    bool sunRecord(const SunRecordView&, SunRecord& out, SunCamera& camera, std::string&) override
    {
        out = knownRecord();
        out.afterGrey = 0;
        out.glowFrom = 0;
        camera = straightCamera();
        camera.drewDisc = true;
        return true;
    }
};

constexpr uint8_t top[3] = {16, 64, 224}, bottom[3] = {224, 64, 16};

// A quad over the whole drawing area, its corners from x0, y0 to x1, y1 in the console's
// order, each with its shade and texel.
DrawCmd quadDraw(uint32_t sequence, int x0, int y0, int x1, int y1, const uint8_t (&shades)[4][3],
                 const uint16_t (&us)[4], const uint16_t (&vs)[4])
{
    DrawCmd d;
    d.kind = DrawCmd::quad;
    d.vertexCount = 4;
    d.areaX2 = 1023;
    d.areaY2 = 511;
    d.sequence = sequence;
    for (int j = 0; j < 4; ++j)
        d.vertices[j] = {j % 2 ? x1 : x0, j < 2 ? y0 : y1, shades[j][0], shades[j][1], shades[j][2], us[j], vs[j]};
    return d;
}

// The sky: one shaded quad over the display, the top colour above and the bottom one below.
DrawCmd skyGradientDraw()
{
    const uint8_t shades[4][3] = {{top[0], top[1], top[2]},
                                  {top[0], top[1], top[2]},
                                  {bottom[0], bottom[1], bottom[2]},
                                  {bottom[0], bottom[1], bottom[2]}};
    DrawCmd d = quadDraw(1, 0, 0, 320, 240, shades, {}, {});
    d.shaded = 1;
    return d;
}

// The game's draw of the sun's disc, shifted right of the law's place by dx: palette 0x11 is
// 272,0; page 0x12 is 128,256 in mode 0.
DrawCmd gameDisc(int dx)
{
    const uint8_t shades[4][3] = {{77, 77, 77}, {77, 77, 77}, {77, 77, 77}, {77, 77, 77}};
    DrawCmd d = quadDraw(2, 45 + dx, 20, 55 + dx, 30, shades, {1, 3, 1, 3}, {2, 2, 4, 4});
    d.depth = 1;
    d.clutX = 272;
    d.pageX = 128;
    d.pageY = 256;
    return d;
}

// What one frame showed and counted.
struct SkySunFrame {
    std::vector<uint32_t> picture;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t bodiesFromLaw = 0;
    bool ownGradient = false;

    int channel(uint32_t x, uint32_t y, int c) const { return int(picture[y * width + x] >> (16 - 8 * c) & 0xFF); }
    // The sun's body: white shaded by 77, a grey where the sky has none.
    bool isSun(uint32_t x, uint32_t y) const
    {
        const int r = channel(x, y, 0), g = channel(x, y, 1), b = channel(x, y, 2);
        return g > 120 && std::abs(r - g) < 8 && std::abs(b - g) < 8;
    }
};

class D3D12SkySunPictureTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    }
    void TearDown() override { executor.reset(); }

    // A renderer of the title under the sun mode draws the video memory whole, then a frame of
    // the sky's gradient and the game's disc drawn 20 pixels right of the law's place.
    SkySunFrame drawSkyAndSun(SunMode sunMode)
    {
        // They outlive the renderer, which hooks the capture.
        Gpu console;
        SceneCapture capture;
        std::unique_ptr<gfx::D3d12ExecutorScope> scope;
        auto source = std::make_unique<SetOptions>();
        source->options.sunMode = sunMode;
        D3D12Renderer renderer(std::make_unique<MapSettings>(std::map<std::string, std::string>{}), std::move(source),
                               &title, std::make_unique<gfx::D3d12Entry>(gfx::DxgiSetup{}, gfx::D3d12Config{}),
                               cache->root());
        D3D12Renderer::Impl& impl = renderer.impl();
        D3D12HubProbe::makeTrees(impl) = smallTreeAssets;
        start(renderer);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device()), *executor);

        // The disc's texture: index 1 over its texels, white in the palette.
        for (uint32_t y = 256; y < 264; ++y)
            for (uint32_t x = 128; x < 130; ++x)
                console.vram.at(x, y) = 0x1111;
        for (uint32_t i = 0; i < 16; ++i)
            console.vram.at(272 + i, 0) = 0x7FFF;
        console.publishedDisplay.enabled = true;
        FrameInput input;
        input.gpu = &console;
        input.capture = &capture;
        input.frame = 1;
        renderer.takeFrame(input);
        renderer.present(PresentAsk{});

        // The capture sees each draw go by as the console draws it.
        console.publishedDraws = {skyGradientDraw(), gameDisc(20)};
        for (const DrawCmd& draw : console.publishedDraws)
            capture.drawHook(console, draw);
        input.frame = 2;
        renderer.takeFrame(input);
        renderer.present(PresentAsk{});
        EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

        SkySunFrame frame;
        EXPECT_TRUE(renderer.readPicture(frame.picture, frame.width, frame.height));
        frame.bodiesFromLaw = D3D12HubProbe::resolve(impl).sunDrawnFromLaw[0];
        frame.ownGradient = D3D12HubProbe::resolve(impl).skyMarks.ownGradient;
        return frame;
    }

    SkyTitle title;
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
};

TEST_F(D3D12SkySunPictureTest, TheSkyShowsItsGradientAndTheSunWhereTheSunLawPutsIt)
{
    // The modern sun draws the body from the law; the game's sun as the game drew it.
    struct Case {
        SunMode mode;
        uint32_t sunX;
        uint64_t fromLaw;
    };
    for (const Case& c : {Case{SunMode::modern, 45, 1}, Case{SunMode::game, 65, 0}}) {
        SCOPED_TRACE(c.mode == SunMode::modern ? "the modern sun" : "the game's sun");
        const SkySunFrame frame = drawSkyAndSun(c.mode);
        ASSERT_EQ(frame.width, 320u);
        ASSERT_EQ(frame.height, 240u);
        EXPECT_EQ(frame.bodiesFromLaw, c.fromLaw);
        EXPECT_TRUE(frame.ownGradient);

        // The gradient down a column clear of the sun: each channel at its drawn share of the
        // way from the top colour to the bottom one, within a few levels, red rising and blue
        // falling.
        int lastRed = -1, lastBlue = 256;
        for (uint32_t y = 0; y < 240; y += 8) {
            for (int ch = 0; ch < 3; ++ch) {
                const int expected = top[ch] + (bottom[ch] - top[ch]) * int(y) / 240;
                EXPECT_LE(std::abs(frame.channel(200, y, ch) - expected), 4) << "channel " << ch << " on row " << y;
            }
            EXPECT_GT(frame.channel(200, y, 0), lastRed) << "row " << y;
            EXPECT_LT(frame.channel(200, y, 2), lastBlue) << "row " << y;
            lastRed = frame.channel(200, y, 0);
            lastBlue = frame.channel(200, y, 2);
        }

        // The body over its ten pixels square from (sunX, 20), the sky a pixel outside, and the
        // sky at the other mode's place.
        const uint32_t x0 = c.sunX, otherX = c.sunX == 45 ? 65 : 45;
        size_t missing = 0;
        for (uint32_t y = 20; y < 30; ++y)
            for (uint32_t x = x0; x < x0 + 10; ++x)
                missing += frame.isSun(x, y) ? 0 : 1;
        EXPECT_EQ(missing, 0u) << "the body's pixels not drawn; at its middle " << std::hex
                               << frame.picture[25 * 320 + x0 + 5];
        const std::pair<uint32_t, uint32_t> sky[] = {{x0 - 1, 25}, {x0 + 10, 25},    {x0 + 5, 19},
                                                     {x0 + 5, 30}, {otherX + 5, 25}, {otherX, 20}};
        for (const auto& [x, y] : sky)
            EXPECT_FALSE(frame.isSun(x, y))
                << "the sky at " << x << ", " << y << ": " << std::hex << frame.picture[y * 320 + x];
    }
}

} // namespace
} // namespace qv::test
