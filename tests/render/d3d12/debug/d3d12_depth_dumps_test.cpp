#include "render/d3d12/d3d12_renderer_rig.h"
#include "temp_folder.h"

#include "render/image/half_float.h"

#include <cstring>
#include <filesystem>

namespace qv::test {
namespace {

// The world's depth resolved by a frame through the executor, then probed and dumped: the
// depth plane at view depth 8 left of plane column 160 and empty (the sky's) to its right.
class D3D12DepthDumpsTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        RendererOptions options;
        options.depth = true;
        options.motionVectors = true;
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12HubProbe::planes(impl()).setOptions(options);
        D3D12HubProbe::sceneDepth(impl()).asked = true;
        fillDepthPlane(impl(), 0.0625f / 8.0f, 160);
    }

    D3D12Renderer::Impl& impl() { return renderer->impl(); }

    // A frame's resolve with the camera at x, facing along z, its lens over the display's centre.
    void resolveFrame(float x)
    {
        CameraSource& camera = D3D12HubProbe::modelCamera(impl());
        const float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(std::begin(rotation), std::end(rotation), camera.rotation);
        camera.position[0] = x;
        camera.positioned = true;
        camera.lensH = 200;
        camera.screenOffset[0] = 160;
        camera.screenOffset[1] = 120;
        camera.groundScale = 1;
        D3D12HubProbe::sceneDepth(impl()).ranThisFrame = false;
        ++D3D12HubProbe::framesBuilt(impl());
        ASSERT_TRUE(impl().drawMotionVectors());
    }

    std::unique_ptr<D3D12Renderer> renderer;
};

TEST_F(D3D12DepthDumpsTest, TheDepthProbeReadsThePixelThroughTheNewestResolve)
{
    EXPECT_EQ(renderer->info("depth 80 120"), "no resolved depth yet\n");
    EXPECT_EQ(renderer->info("dumpdepth d.bmp"),
              "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n");
    resolveFrame(0);
    EXPECT_NE(renderer->info("").find(", reversed (d = 0.0625 / z, near 0.0625 units), no far plane, 1 sample; "
                                      "readable; resolved 1 times, the camera known ("),
              std::string::npos);

    const struct {
        const char* topic;
        std::string answer;
    } probes[] = {
        {"depth 80.5 120.5", "depth at 80.5,120.5 (target 80,120): 0.0078125; view z 8.000 units; distance 8.609 "
                             "units = 8.61 m\n  world -3.18 0.02 8.00 units, altitude -0.02 m\n  the buffer tells "
                             "surfaces apart to 4.77e-07 units here\n"},
        {"depth 300 200", "depth at 300.0,200.0 (target 300,200): nothing drawn (0)\n"},
        // Outside the resolved rectangle, and in the margins of a display whose resolve went
        // into the main plane: no wide picture to probe.
        {"depth 1023.9 511.9", "no resolved rectangle holds that pixel (a VRAM coordinate, or one in the margins of "
                               "a wide picture on display)\n"},
        {"depth -5 100", "no resolved rectangle holds that pixel (a VRAM coordinate, or one in the margins of a wide "
                         "picture on display)\n"},
        {"depth nan 100", "no resolved rectangle holds that pixel (a VRAM coordinate, or one in the margins of a "
                          "wide picture on display)\n"},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(renderer->info(probe.topic), probe.answer) << probe.topic;

    // A resolve over the whole of video memory is the newest: the last pixel is read, the
    // coordinates floored and held at 1023, 511.
    D3D12HubProbe::display(impl()) = {};
    D3D12HubProbe::display(impl()).width = 1024;
    D3D12HubProbe::display(impl()).height = 512;
    resolveFrame(0);
    EXPECT_EQ(renderer->info("depth 1023.9 511.9"), "depth at 1023.9,511.9 (target 1023,511): nothing drawn (0)\n");
    EXPECT_EQ(renderer->info("depth 159.9 0").rfind("depth at 159.9,0.0 (target 159,0): 0.0078125; ", 0), 0u);

    // The plane let go: both topics say so.
    D3D12HubProbe::sceneDepth(impl()).target.reset();
    EXPECT_EQ(renderer->info("depth 80 120"), "the plane that held that rectangle's depth is gone\n");
    EXPECT_EQ(renderer->info("dumpdepth d.bmp"), "the plane the last resolve went into is gone\n");
}

// A world with a picture of its own resolves into that picture slot's plane, which the
// probe reads; once the slot lets its plane go, the probe says so.
TEST_F(D3D12DepthDumpsTest, APictureOfItsOwnIsProbedThroughItsSlotsPlane)
{
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl()).ensurePictureTargets(1024, 512, true));
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl()).ensurePictureSlot(1, 1024, 512, true));
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl()).slots[1].linearDepth.resource);
    D3D12HubProbe::sceneDepth(impl()).ownPicture = true;
    D3D12HubProbe::sceneDepth(impl()).slot = 1;
    resolveFrame(0);
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl()).target.resource, nullptr) << "the backend's own plane is not made";
    EXPECT_EQ(renderer->info("depth 80.5 120.5").rfind("depth at 80.5,120.5 (target 80,120): 0.0078125; ", 0), 0u);
    D3D12HubProbe::pictureTargets(impl()).slots[1].linearDepth.reset();
    EXPECT_EQ(renderer->info("depth 80 120"), "the plane that held that rectangle's depth is gone\n");
}

TEST_F(D3D12DepthDumpsTest, TheLastResolvesDepthIsWrittenAsAPicture)
{
    resolveFrame(0);
    TempFolder folder("d3d12_depth_dump");
    const std::string path = folder.path("depth.bmp");
    EXPECT_EQ(renderer->info("dumpdepth " + path),
              "wrote " + path +
                  " (320x240, the rectangle last drawn); 38400 pixels hold a depth, view z 8.000..8.0 "
                  "units (8.0 m..0.01 km); the buffer tells surfaces apart to 4.77e-07 units at the far "
                  "end\n");
    // A top-down 24-bit picture: grey 226 (view z 8) on the left, black (no depth) on the right.
    const std::string file = folder.read("depth.bmp");
    ASSERT_EQ(file.size(), 54u + 320u * 3u * 240u);
    const size_t data = 54;
    EXPECT_EQ(uint8_t(file[data]), 226);
    EXPECT_EQ(uint8_t(file[data + 159 * 3 + 2]), 226);
    EXPECT_EQ(uint8_t(file[data + 160 * 3]), 0);
    const std::string nowhere = folder.path("no/such/depth.bmp");
    EXPECT_EQ(renderer->info("dumpdepth " + nowhere).rfind("cannot write " + nowhere + " (320x240", 0), 0u);
}

TEST_F(D3D12DepthDumpsTest, TheMotionIsWrittenAsTwoFloatsAPixelOverTheLastResolve)
{
    resolveFrame(0);
    TempFolder folder("d3d12_motion_dump");
    const std::string path = folder.path("motion.bin");
    // The first frame has no history, so every pixel is still.
    EXPECT_EQ(renderer->info("dumpmotion " + path),
              "wrote " + path +
                  ": 320x240, two floats a pixel, top row first, from target pixel (0, 0); 0 pixels "
                  "moving, the longest 0.000 px, the mean 0.0000 px; no history (zero by rule)\n");
    // The camera standing still keeps its history and still no pixel moves.
    resolveFrame(0);
    EXPECT_EQ(renderer->info("dumpmotion " + path),
              "wrote " + path +
                  ": 320x240, two floats a pixel, top row first, from target pixel (0, 0); 0 pixels "
                  "moving, the longest 0.000 px, the mean 0.0000 px; a history\n");
    // A step aside moves the near half alone; the file holds the target's halves exactly.
    resolveFrame(0.5f);
    const std::string answer = renderer->info("dumpmotion " + path);
    EXPECT_EQ(answer.rfind("wrote " + path +
                               ": 320x240, two floats a pixel, top row first, from target pixel (0, "
                               "0); 38400 pixels moving, the longest 12.500 px, the mean 6.2500 px; a "
                               "history\n",
                           0),
              0u)
        << answer;
    const std::string file = folder.read("motion.bin");
    ASSERT_EQ(file.size(), 320u * 240u * 8u);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl()).readPlaneRect(D3D12HubProbe::sceneDepth(impl()).motionTarget, 0, 0, 320, 240,
                                                         bytes, pitch));
    for (uint32_t y = 0; y < 240; y += 7)
        for (uint32_t x = 0; x < 320; x += 11) {
            uint16_t half[2];
            std::memcpy(half, bytes.data() + size_t(y) * pitch + x * 4, 4);
            uint32_t bits[2];
            std::memcpy(bits, file.data() + (size_t(y) * 320 + x) * 8, 8);
            ASSERT_EQ(bits[0], halfToFloatBits(half[0])) << x << "," << y;
            ASSERT_EQ(bits[1], halfToFloatBits(half[1])) << x << "," << y;
        }
    const std::string nowhere = folder.path("no/such/motion.bin");
    EXPECT_EQ(renderer->info("dumpmotion " + nowhere), "cannot write " + nowhere + "\n");
}

} // namespace
} // namespace qv::test
