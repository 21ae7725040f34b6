// The scene-depth pass drawn through the Vulkan executor: the frame's depth resolved into
// the resolved plane or a picture slot's depth copy under the frame's map and scissor, the
// view rows it was drawn with kept in the inset view, and the cases that draw nothing.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "renderer_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11SceneDepthTest = D3D11RendererFixture;

// The float texture's texels, read through a copy the host may map.
std::vector<float> readFloats(D3D11Renderer::Impl& impl, gfx::D3d11Texture2D& texture)
{
    gfx::D3d11Texture2DDesc desc = texture.desc();
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    std::vector<float> texels;
    if (gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, staging)))
        return texels;
    D3D11HubProbe::context(impl)->copyResource(*staging, texture);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(D3D11HubProbe::context(impl)->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return texels;
    texels.resize(size_t(desc.width) * desc.height);
    for (uint32_t row = 0; row < desc.height; ++row)
        std::memcpy(&texels[size_t(row) * desc.width], mapped.data + size_t(row) * mapped.rowPitch, desc.width * 4);
    D3D11HubProbe::context(impl)->unmap(*staging, 0);
    return texels;
}

// The plane map at the scale: console pixels times the scale, no offsets.
DisplayMap planeMap(uint32_t scale)
{
    DisplayMap map;
    map.scaleX = map.scaleY = float(scale);
    map.targetWidth = 1024 * scale;
    map.targetHeight = 512 * scale;
    return map;
}

// A positioned camera 256 from its screen, centred on the console's 320 x 240 picture.
ViewSource groundCamera()
{
    ViewSource camera;
    camera.present = true;
    camera.translation[2] = -100.0f;
    camera.projectionDistance = 256.0f;
    camera.centre[0] = 160.0f;
    camera.centre[1] = 120.0f;
    camera.depth = 2.0f;
    camera.label = "the ground's camera";
    return camera;
}

// The texels inside the rectangle hold `inside`, the others `outside`: the counts of those
// that do not.
std::pair<size_t, size_t> misses(const std::vector<float>& texels, uint32_t width, const gfx::D3d11Rect& rect,
                                 float inside, float outside)
{
    size_t in = 0, out = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        const int32_t x = int32_t(i % width), y = int32_t(i / width);
        const bool within = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        if (within && texels[i] != inside)
            ++in;
        if (!within && texels[i] != outside)
            ++out;
    }
    return {in, out};
}

TEST_F(D3D11SceneDepthTest, ResolvesThePlanesDepthInsideTheScissor)
{
    struct Case {
        uint32_t samples;
        float depth;
    };
    for (const Case& c : {Case{1, 0.25f}, Case{4, 0.5f}}) {
        SCOPED_TRACE(c.samples);
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).internalScale = 2;
        D3D11HubProbe::options(impl).msaa = c.samples;
        std::string reason;
        ASSERT_TRUE(impl.createPlanes(&reason)) << reason;
        D3D11HubProbe::context(impl)->clearDepthStencilView(*D3D11HubProbe::planes(impl).made().depthView,
                                                            gfx::kClearDepth, c.depth, 0);

        D3D11HubProbe::frameMap(impl) = planeMap(2);
        D3D11HubProbe::sceneDepth(impl).scissor = {16, 8, 336, 248};
        D3D11HubProbe::sceneDepth(impl).camera = groundCamera();
        D3D11HubProbe::insetView(impl).depthRect = {0, 0, 320, 240};
        D3D11HubProbe::insetView(impl).asked = true;
        D3D11HubProbe::scene(impl).ledger.open({0, 0, 320, 240}, false, true, 7);
        EXPECT_EQ(renderer->info("depth 100 50"), "no resolved depth yet\n");
        ASSERT_TRUE(impl.drawSceneDepth());
        EXPECT_FALSE(impl.drawSceneDepth()) << "once a frame";

        ASSERT_TRUE(D3D11HubProbe::planes(impl).made().resolved);
        const std::vector<float> texels = readFloats(impl, *D3D11HubProbe::planes(impl).made().resolved);
        ASSERT_EQ(texels.size(), 2048u * 1024u);
        EXPECT_EQ(misses(texels, 2048, {32, 16, 672, 496}, c.depth, 0.0f), std::make_pair(size_t(0), size_t(0)));

        // The rows it was drawn with: the lens and centre in plane pixels, the depth
        // rectangle through the map, the samples and scale, kept under the frame's world.
        const ViewRows& rows = D3D11HubProbe::insetView(impl).rows();
        EXPECT_EQ(rows[3], (std::array<float, 4>{0.0f, 0.0f, -100.0f, 2.0f}));
        EXPECT_EQ(rows[4], (std::array<float, 4>{512.0f, 320.0f, 240.0f, 0.0625f}));
        EXPECT_EQ(rows[5], (std::array<float, 4>{0.0f, 0.0f, 640.0f, 480.0f}));
        EXPECT_EQ(rows[6], (std::array<float, 4>{1.0f, float(c.samples), 1.0f, 2.0f}));
        EXPECT_EQ(rows[7], (std::array<float, 4>{0.0f, 0.0f, 2.0f, 2.0f}));
        EXPECT_EQ(D3D11HubProbe::insetView(impl).label(), "the ground's camera");
        EXPECT_EQ(D3D11HubProbe::insetView(impl).lastId(), 0u);
        ASSERT_EQ(D3D11HubProbe::insetView(impl).kept().size(), 1u);
        EXPECT_EQ(D3D11HubProbe::insetView(impl).kept()[0].world, D3D11HubProbe::scene(impl).ledger.currentWorld);

        // The depth topic reads the resolve back at a console pixel through its record: the
        // plane's texel under the pixel's centre at twice its scale, the view from the rows it was drawn with.
        const std::string probe = renderer->info("depth 100 50");
        EXPECT_EQ(probe.rfind(c.samples == 1 ? "depth at 100.0,50.0 (target 201,101): 0.25; view z 0.250 units; "
                                               "distance 0.265 units = 0.27 m\n  world "
                                             : "depth at 100.0,50.0 (target 201,101): 0.5; view z 0.125 units; "
                                               "distance 0.133 units = 0.13 m\n  world ",
                              0),
                  0u)
            << probe;
        EXPECT_EQ(renderer->info("depth 5 5"), "no resolved rectangle holds that pixel (a VRAM coordinate, or one in "
                                               "the margins of a wide picture on display)\n");
        test::TempFolder folder("d3d11_dumpdepth");
        const std::string path = folder / "depth.png";
        const std::string dumped = renderer->info("dumpdepth " + path);
        EXPECT_EQ(dumped.rfind("wrote " + path + " (640x480, the rectangle last drawn); 307200 pixels hold a depth", 0),
                  0u)
            << dumped;
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_NE(renderer->info("").find("; resolved 1 times, the camera known (the ground's camera)"),
                  std::string::npos);
    }
}

TEST_F(D3D11SceneDepthTest, APictureOfTheFramesOwnResolvesIntoItsSlot)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::string reason;
    ASSERT_TRUE(impl.ensureTarget({640, 480}, &reason)) << reason;
    ASSERT_TRUE(impl.ensureTargetAt(1, {640, 480}, &reason)) << reason;
    D3D11HubProbe::context(impl)->clearDepthStencilView(*D3D11HubProbe::pictureTargets(impl).set().depthView,
                                                        gfx::kClearDepth, 0.75f, 0);

    // The picture's map: the world rectangle at scale 2.
    DisplayMap map = planeMap(2);
    map.targetWidth = 640;
    map.targetHeight = 480;
    D3D11HubProbe::frameMap(impl) = map;
    D3D11HubProbe::scene(impl).picturePlan.hasPicture = true;
    D3D11HubProbe::scene(impl).picturePlan.map = map;
    D3D11HubProbe::scene(impl).pictures.current = 1;
    D3D11HubProbe::sceneDepth(impl).scissor = {0, 0, 160, 240};
    D3D11HubProbe::sceneDepth(impl).camera = groundCamera();
    D3D11HubProbe::insetView(impl).asked = true;
    ASSERT_TRUE(impl.drawSceneDepth());

    const std::vector<float> texels = readFloats(impl, *D3D11HubProbe::pictureTargets(impl).slot(1).depthCopy);
    ASSERT_EQ(texels.size(), 640u * 480u);
    EXPECT_EQ(misses(texels, 640, {0, 0, 320, 480}, 0.75f, 0.0f).first, 0u);
    EXPECT_EQ(texels[size_t(100) * 640 + 400], 0.0f) << "right of the scissor";
    EXPECT_EQ(D3D11HubProbe::insetView(impl).lastId(), 2u) << "slot 1's view";
    EXPECT_EQ(D3D11HubProbe::insetView(impl).viewsWithId(), 1u);
    EXPECT_FALSE(D3D11HubProbe::planes(impl).made().resolved) << "the plane's depth is left alone";
}

TEST_F(D3D11SceneDepthTest, NothingIsDrawnWithoutItsSourceAskOrTargets)
{
    struct Case {
        const char* what;
        bool source, asked, done, ownPicture;
        uint64_t refused;
    };
    const Case cases[] = {
        {"not asked", true, false, false, false, 0},
        {"no depth source", false, true, false, false, 0},
        {"already drawn this frame", true, true, true, false, 0},
        {"a picture of its own without its targets", true, true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        std::string reason;
        ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror || impl.createPlanes(&reason)) << reason;
        if (!c.source)
            D3D11HubProbe::insetView(impl).source = nullptr;
        D3D11HubProbe::insetView(impl).asked = c.asked;
        D3D11HubProbe::insetView(impl).doneThisFrame = c.done;
        D3D11HubProbe::scene(impl).picturePlan.hasPicture = c.ownPicture;
        EXPECT_FALSE(impl.drawSceneDepth());
        EXPECT_TRUE(D3D11HubProbe::insetView(impl).doneThisFrame);
        EXPECT_EQ(D3D11HubProbe::sceneDepth(impl).refused, c.refused);
        EXPECT_EQ(D3D11HubProbe::insetView(impl).viewsSet(), 0u);
    }
}

} // namespace
} // namespace qv
