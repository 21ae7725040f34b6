// Framebuffer feedback over the executor: a sprite that reads a picture drawn earlier in
// video memory samples a copy of the mirror's region, bound at t47 with the transform from
// the view it is drawn under into the copy.
#include "render/batch_draw_state.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/pictures/bgra_texture.h"
#include "renderer_fixture.h"
#include "world_read_back.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11FeedbackTest = D3D11RendererFixture;

TEST_F(D3D11FeedbackTest, ASpriteReadingAnEarlierPictureSamplesTheMirrorsCopy)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    // The title's profile names more pictures than are kept: at most eight.
    renderer->takeTitleRules({}, 12);
    EXPECT_EQ(impl.scene.feedback.named, 8u);
    EXPECT_TRUE(impl.scene.updateWorldFlags()) << "feedback is tracked";

    // A red picture at 100..140 x 50..70, drawn into the mirror.
    ConsoleFrameBuilder& builder = impl.builder;
    DrawCmd cmd;
    ConsoleBatch& fill = builder.addBatch(BatchKind::fill, nullptr, cmd);
    fill.clip[0] = 100;
    fill.clip[1] = 50;
    fill.clip[2] = 140;
    fill.clip[3] = 70;
    builder.addRect(100, 50, 140, 70, 0, 0, 0, 0, 0xFF0000FFu);
    builder.closeBatch();
    ConsoleBatch& sprite = builder.addBatch(BatchKind::draw, nullptr, cmd);
    sprite.clip[2] = 1024;
    sprite.clip[3] = 512;
    // Its texels lie 60 right and 20 down of where it is drawn.
    sprite.feedbackSource = {1, 100, 50, 140, 70, 60, 20};
    builder.addRect(40, 30, 80, 50, 0, 0, 40, 20, 0xFF808080u);
    builder.closeBatch();
    impl.bindConsoleState();
    impl.uploadVertices();
    impl.drawBatch(builder.batches[0]);

    const uint32_t white = 0xFFFFFFFFu;
    const gfx::Ref<gfx::D3d11ShaderResourceView> texture = createBgraTexture(*impl.device, &white, 1, 1);
    BatchPass plain;
    plain.kind = 0.0f;
    impl.context->takeRecords();
    impl.drawConsoleBatch(builder.batches[1], plain, texture.get());
    ASSERT_TRUE(impl.feedbackCopyView);
    bool drawn = false;
    for (const gfx::D3d11Record& record : impl.context->takeRecords())
        if (record.args.kind == gfx::WorkKind::Draw) {
            drawn = true;
            EXPECT_EQ(record.state.stage(gfx::ShaderStage::Pixel).resources[47].get(), impl.feedbackCopyView.get());
            EXPECT_EQ(record.state.renderTargets[0].get(), impl.planes.mirrorTarget.get()) << "the targets are back";
        }
    EXPECT_TRUE(drawn);
    EXPECT_EQ(impl.scene.feedback.fromPicture, 1u);

    // The copy holds the mirror's red picture; the transform carries the mirror's pixels
    // to the copy's (a texel 60 right, 20 down of the draw, less the copy's corner).
    const std::vector<uint8_t> bytes = test::readBackLevel0(*impl.device, *impl.context, *impl.feedbackCopy, 4);
    ASSERT_EQ(bytes.size(), size_t(40 * 20 * 4));
    uint32_t corner = 0, last = 0;
    std::memcpy(&corner, bytes.data(), 4);
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(corner & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(last & 0xFFFFFFu, 0xFF0000u);
    std::array<float, 4> fbMap{};
    EXPECT_EQ(impl.feedbackPicture(builder.batches[1], fbMap), impl.feedbackCopyView.get()) << "kept for the frame";
    EXPECT_FLOAT_EQ(fbMap[0], 1.0f);
    EXPECT_FLOAT_EQ(fbMap[1], 1.0f);
    EXPECT_FLOAT_EQ(fbMap[2], -40.0f);
    EXPECT_FLOAT_EQ(fbMap[3], -30.0f);

    // A source with no pixels gives no picture: the plain pass is drawn from the console's
    // memory, and counted.
    ConsoleBatch empty = builder.batches[1];
    empty.feedbackSource = {1, 100, 50, 100, 70, 0, 0};
    impl.drawConsoleBatch(empty, plain, texture.get());
    EXPECT_EQ(impl.scene.feedback.fromConsole, 1u);
}

} // namespace
} // namespace qv
