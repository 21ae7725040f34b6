// The Direct3D 11 frame code's part in pictures of the frame's own: the host's ask taken
// from the frame input, the plane map and the picture's map at the start of a frame, the
// real targets made for it, the slot recorded at its end, and writes that drop a held picture.
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/world_frames.h"
#include "render/frame_input.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using D3D11FramePictureTest = D3D11RendererFixture;

using test::kBufferA;
using test::kBufferB;

// The world frame at scale 2, shown from the other buffer.
PictureInput worldFrame(const LedgerRect& buffer, uint64_t hostFrame)
{
    PictureInput input = test::worldFrame(buffer);
    input.internalScale = 2;
    input.displayRect = buffer == kBufferA ? kBufferB : kBufferA;
    input.hostFrame = hostFrame;
    return input;
}

TEST_F(D3D11FramePictureTest, TheHostsWideAskComesWithTheFrame)
{
    // The capture outlives the renderer hooked on it.
    Gpu gpu;
    SceneCapture capture;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    FrameInput input;
    input.gpu = &gpu;
    input.capture = &capture;
    input.wide = true;
    input.widen = 0.5f;
    impl.takeFrame(input);
    EXPECT_TRUE(D3D11HubProbe::scene(impl).pictureAsk.asked);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictureAsk.widthFactor, 1.0f) << "at least 1";
    input.widen = 1.25f;
    impl.takeFrame(input);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictureAsk.widthFactor, 1.25f);
    input.wide = false;
    impl.takeFrame(input);
    EXPECT_FALSE(D3D11HubProbe::scene(impl).pictureAsk.asked);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictureAsk.widthFactor, 1.0f);
}

TEST_F(D3D11FramePictureTest, FramesInTwoBuffersDrawIntoTheTwoSlots)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    RendererOptions options;
    options.terrainMode = TerrainMode::modern;
    D3D11HubProbe::scene(impl).options = &options;
    D3D11HubProbe::options(impl).internalScale = 2;
    D3D11HubProbe::scene(impl).pictureAsk.asked = true;

    // Without a world the frame draws under the plane map.
    PictureInput none;
    EXPECT_EQ(impl.beginPicture(none).kind, PictureKind::none);
    EXPECT_EQ(D3D11HubProbe::frameMap(impl).targetWidth, 2048u);
    EXPECT_EQ(D3D11HubProbe::frameMap(impl).scaleX, 2.0f);
    EXPECT_TRUE(D3D11HubProbe::frameMap(impl).exact());

    // A world in buffer A: its picture at the asked size, drawn into slot 0 under the
    // picture's map, whose offsets move buffer A's corner to the target's.
    D3D11HubProbe::insetView(impl).doneThisFrame = true;
    const PictureResult first = impl.beginPicture(worldFrame(kBufferA, 100));
    EXPECT_EQ(first.kind, PictureKind::modern);
    EXPECT_FALSE(D3D11HubProbe::insetView(impl).doneThisFrame) << "a new frame may draw its scene depth";
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.current, 0);
    EXPECT_EQ(D3D11HubProbe::frameMap(impl).targetWidth, 640u);
    ASSERT_TRUE(D3D11HubProbe::pictureTargets(impl).set().depth);
    EXPECT_EQ(D3D11HubProbe::pictureTargets(impl).set().depth->desc().width, 640u);
    ASSERT_TRUE(D3D11HubProbe::pictureTargets(impl).slot(0).colour);
    EXPECT_EQ(D3D11HubProbe::frameMap(impl).toTargetRect(0, 0, 320, 240), (DisplayMap::TargetRect{0, 0, 640, 480}));
    impl.endPicture(kBufferA, 100);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.findPicture(kBufferA), 0);

    // Buffer B's frame goes into slot 1; its map moves buffer B's rows to the top.
    impl.beginPicture(worldFrame(kBufferB, 101));
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.current, 1);
    EXPECT_EQ(D3D11HubProbe::frameMap(impl).toTargetRect(0, 256, 320, 496), (DisplayMap::TargetRect{0, 0, 640, 480}));
    impl.endPicture(kBufferB, 101);
    ASSERT_TRUE(D3D11HubProbe::pictureTargets(impl).slot(1).colour);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.slots[1].stamp, 101u);

    DisplayRequest request;
    request.display = kBufferA;
    request.windowWidth = 1920;
    request.windowHeight = 1080;
    request.pictureHeight = 480;
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.planDisplay(request).slot, 0);

    // Writes outside the frame's drawing: two that each cover 30 % of buffer A drop its
    // picture and world at the second; one inside the frame's own drawing counts nothing.
    impl.noteVideoMemoryWrite({0, 0, 320, 72}, true);
    EXPECT_EQ(D3D11HubProbe::scene(impl).ledger.counts.picturesReplaced, 0u);
    impl.noteVideoMemoryWrite({0, 0, 320, 72}, false);
    EXPECT_EQ(D3D11HubProbe::scene(impl).ledger.counts.picturesReplaced, 0u);
    impl.noteVideoMemoryWrite({0, 100, 320, 172}, false);
    EXPECT_EQ(D3D11HubProbe::scene(impl).ledger.counts.picturesReplaced, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).ledger.counts.worldsReplaced, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.planDisplay(request).slot, -1);
}

} // namespace
} // namespace qv
