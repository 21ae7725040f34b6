// The insets' rectangles on the motion target, and their clear through the executor: the
// inset's pixels hold no motion, the rest keep theirs.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/steps/d3d12_inset_motion.h"
#include "world/stage/stage_frame.h"

#include <cstring>

namespace qv::test {
namespace {

StageInset insetAt(float x0, float y0, float x1, float y1)
{
    StageInset inset;
    inset.x0 = x0;
    inset.y0 = y0;
    inset.x1 = x1;
    inset.y1 = y1;
    return inset;
}

TEST(InsetMotionRectsTest, InsetsMapThroughThePicturesMapAndAreHeldToTheTarget)
{
    DisplayMap map;
    map.originX = 100;
    map.scaleX = map.scaleY = 2.0f;
    map.targetWidth = 640;
    map.targetHeight = 480;
    struct Case {
        const char* what;
        StageInset inset;
        bool widened;
        std::vector<InsetRect> expected;
    };
    const Case cases[] = {
        {"halves round away from zero", insetAt(10.25f, 20, 50, 40), false, {{21, 40, 100, 80}}},
        {"held to the target", insetAt(-60, -5, 400, 300), false, {{0, 0, 640, 480}}},
        {"an empty one is left out", insetAt(30, 30, 30, 60), false, {}},
        {"on a widened map the shown area's edges reach the target's", insetAt(4, 0, 310, 10), true, {{0, 0, 640, 20}}},
        {"inside the shown area it keeps its own edges", insetAt(20, 0, 40, 10), true, {{40, 0, 80, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayMap m = map;
        if (c.widened) {
            m.spanLeft = 105; // console columns, the display's origin included
            m.spanRight = 400;
        }
        EXPECT_EQ(insetMotionRects({c.inset}, m, 100, 0, 640, 480), c.expected);
    }
}

class D3D12InsetMotionTest : public D3D12RendererRig {};

TEST_F(D3D12InsetMotionTest, TheInsetsPixelsAreGivenNoMotion)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12TextureDesc desc;
    desc.width = desc.height = 64;
    desc.format = DXGI_FORMAT_R16G16_FLOAT;
    desc.renderTarget = true;
    desc.shaderView = true;
    std::string error;
    D3D12Texture& motion = D3D12HubProbe::sceneDepth(impl).motionTarget;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).createCommittedTexture(desc, motion, &error)) << error;
    D3D12HubProbe::gpu(impl).openCommandList();
    const float moving[4] = {1, 1, 0, 0};
    clearColourTarget(D3D12HubProbe::gpu(impl), motion, moving);
    impl.clearInsetMotion();
    EXPECT_EQ(D3D12HubProbe::motion(impl).insetFrames, 0u) << "no inset, nothing cleared";

    D3D12HubProbe::display(impl).x = D3D12HubProbe::display(impl).y = 0;
    D3D12HubProbe::frameDestination(impl) = {};
    D3D12HubProbe::frameMap(impl) = DisplayMap{};
    D3D12HubProbe::resolve(impl).stage.insets = {insetAt(8, 8, 16, 16)};
    impl.clearInsetMotion();
    EXPECT_EQ(D3D12HubProbe::motion(impl).insetFrames, 1u);
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    const auto texel = [&](uint32_t x, uint32_t y) {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        uint32_t word = 0xDEAD;
        if (D3D12HubProbe::gpu(impl).readPlaneRect(motion, x, y, 1, 1, bytes, pitch) && bytes.size() >= 4)
            std::memcpy(&word, bytes.data(), 4);
        return word;
    };
    EXPECT_EQ(texel(10, 10), 0u) << "inside the inset";
    EXPECT_EQ(texel(30, 30), 0x3C003C00u) << "outside it the motion stays";
    D3D12HubProbe::resolve(impl).stage.insets.clear();
}

} // namespace
} // namespace qv::test
