// Framebuffer feedback over the executor: a sprite that reads a picture drawn earlier in
// video memory samples a copy of the mirror's region, bound at t47 with the transform from
// the view it is drawn under into the copy.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/batch_draw_state.h"
#include "render/frame/console_rect_batch.h"
#include "render/pictures/bgra_texture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11FeedbackTest : public D3D11RendererFixture {
protected:
    // A started renderer drawing at twice the console's resolution, its title naming two
    // pictures a sprite reads back.
    std::unique_ptr<D3D11Renderer> startAtTwice()
    {
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).internalScale = 2;
        impl.setupTargets();
        renderer->takeTitleRules({}, 2);
        return renderer;
    }
};

// A grey sprite at 40..80 x 30..50 whose texels are the picture at 100..140 x 50..70.
void addReadingSprite(ConsoleFrameBuilder& builder)
{
    ConsoleBatch& sprite = test::addRectBatch(builder, BatchKind::draw, {40, 30, 80, 50}, {0, 0, 1024, 512}, 40, 20,
                                              0xFF808080u);
    sprite.feedbackSource = {1, 100, 50, 140, 70, 60, 20};
}

// Draws the frame's batches under the console's view at twice its resolution.
void bindTwiceView(D3D11Renderer::Impl& impl)
{
    DisplayMap view;
    view.scaleX = view.scaleY = 2.0f;
    view.targetWidth = 2048;
    view.targetHeight = 1024;
    impl.bindConsoleState();
    impl.uploadVertices();
    D3D11HubProbe::consoleView(impl) = view;
    const gfx::D3d11Viewport viewport{0.0f, 0.0f, 2048.0f, 1024.0f, 0.0f, 1.0f};
    D3D11HubProbe::context(impl)->setViewports(1, &viewport);
    impl.setFrameConstants(view);
}

// The mirror read back at twice the console's resolution: red, green and blue by pixel.
class MirrorPixels {
public:
    explicit MirrorPixels(D3D11Renderer::Impl& impl)
        : bytes(test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                     *D3D11HubProbe::planes(impl).made().mirror, 4))
    {}
    uint32_t at(uint32_t x, uint32_t y) const
    {
        uint32_t pixel = 0;
        std::memcpy(&pixel, bytes.data() + (size_t(y) * 2048 + x) * 4, 4);
        return pixel & 0xFFFFFFu;
    }

private:
    std::vector<uint8_t> bytes;
};

TEST_F(D3D11FeedbackTest, ASpriteReadingAnEarlierPictureSamplesTheMirrorsCopy)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    // The title's profile names more pictures than are kept: at most eight.
    renderer->takeTitleRules({}, 12);
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.named, 8u);
    EXPECT_TRUE(D3D11HubProbe::scene(impl).updateWorldFlags()) << "feedback is tracked";

    // A red picture at 100..140 x 50..70, drawn into the mirror.
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 100, 50, 140, 70, 0xFF0000FFu);
    // Its texels lie 60 right and 20 down of where it is drawn.
    addReadingSprite(builder);
    impl.bindConsoleState();
    impl.uploadVertices();
    impl.drawBatch(builder.batches[0]);

    const uint32_t white = 0xFFFFFFFFu;
    const gfx::Ref<gfx::D3d11ShaderResourceView> texture = createBgraTexture(*D3D11HubProbe::device(impl), &white, 1,
                                                                             1);
    BatchPass plain;
    plain.kind = 0.0f;
    D3D11HubProbe::context(impl)->takeRecords();
    impl.drawConsoleBatch(builder.batches[1], plain, texture.get());
    gfx::Ref<gfx::D3d11ShaderResourceView> copyView;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords())
        if (record.args.kind == gfx::WorkKind::Draw) {
            copyView = record.state.stage(gfx::ShaderStage::Pixel).resources[47];
            EXPECT_NE(copyView.get(), texture.get()) << "the copy, not the batch's own texture";
            EXPECT_EQ(record.state.renderTargets[0].get(), D3D11HubProbe::planes(impl).made().mirrorTarget.get())
                << "the targets are back";
        }
    ASSERT_TRUE(copyView) << "drawn, reading a copy";
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.fromPicture, 1u);

    // The copy holds the mirror's red picture; the transform carries the mirror's pixels
    // to the copy's (a texel 60 right, 20 down of the draw, less the copy's corner).
    const std::vector<uint8_t> bytes = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                            static_cast<gfx::D3d11Texture2D&>(copyView->resource()), 4);
    ASSERT_EQ(bytes.size(), size_t(40 * 20 * 4));
    uint32_t corner = 0, last = 0;
    std::memcpy(&corner, bytes.data(), 4);
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(corner & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(last & 0xFFFFFFu, 0xFF0000u);
    std::array<float, 4> fbMap{};
    EXPECT_EQ(impl.feedbackPicture(builder.batches[1], fbMap), copyView.get()) << "kept for the frame";
    EXPECT_FLOAT_EQ(fbMap[0], 1.0f);
    EXPECT_FLOAT_EQ(fbMap[1], 1.0f);
    EXPECT_FLOAT_EQ(fbMap[2], -40.0f);
    EXPECT_FLOAT_EQ(fbMap[3], -30.0f);

    // A source with no pixels gives no picture: the plain pass is drawn from the console's
    // memory, and counted.
    ConsoleBatch empty = builder.batches[1];
    empty.feedbackSource = {1, 100, 50, 100, 70, 0, 0};
    impl.drawConsoleBatch(empty, plain, texture.get());
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.fromConsole, 1u);

    // The same batch matched to an earlier picture must read one: it is not drawn at all.
    empty.insetMatched = 1;
    D3D11HubProbe::context(impl)->takeRecords();
    impl.drawConsoleBatch(empty, plain, texture.get());
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords())
        EXPECT_NE(record.args.kind, gfx::WorkKind::Draw);
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.skipped, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.fromConsole, 1u);
}

TEST_F(D3D11FeedbackTest, ASpriteReadingAnEarlierPictureShowsThatPicturesPixels)
{
    auto renderer = startAtTwice();
    D3D11Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    ASSERT_EQ(D3D11HubProbe::planes(impl).made().mirror->desc().width, 2048u);
    ASSERT_TRUE(D3D11HubProbe::scene(impl).updateWorldFlags());

    // A picture of three colours at 100..140 x 50..70, drawn into the mirror at twice the
    // console's resolution, then a sprite at 40..80 x 30..50 that reads it.
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 100, 50, 120, 70, 0xFF0000F8u);
    test::addFillBatch(builder, 120, 50, 140, 60, 0xFF00F800u);
    test::addFillBatch(builder, 120, 60, 140, 70, 0xFF80C040u);
    addReadingSprite(builder);
    // A sprite at 200..210 x 200..210 whose one texel is the picture's at (125, 65).
    ConsoleBatch& dot = test::addRectBatch(builder, BatchKind::draw, {200, 200, 210, 210}, {0, 0, 1024, 512}, 10, 10,
                                           0xFF808080u);
    dot.feedbackSource = {1, 125, 65, 126, 66, -75, -135};

    bindTwiceView(impl);
    for (size_t i = 0; i < 3; ++i)
        impl.drawBatch(builder.batches[i]);

    // The sprite's console texel is an opaque magenta the picture's pixels replace.
    const uint32_t magenta = 0x80FF00FFu;
    const gfx::Ref<gfx::D3d11ShaderResourceView> texture = createBgraTexture(*D3D11HubProbe::device(impl), &magenta, 1,
                                                                             1);
    BatchPass plain;
    plain.kind = 0.0f;
    impl.drawConsoleBatch(builder.batches[3], plain, texture.get());
    impl.drawConsoleBatch(builder.batches[4], plain, texture.get());
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.fromPicture, 2u);

    const MirrorPixels mirror(impl);
    const auto at = [&](uint32_t x, uint32_t y) { return mirror.at(x, y); };
    uint32_t differing = 0;
    for (uint32_t y = 60; y < 100; ++y)
        for (uint32_t x = 80; x < 160; ++x)
            differing += at(x, y) != at(x + 120, y + 40);
    EXPECT_EQ(differing, 0u) << "every pixel is the picture's, 60 right and 20 down";
    EXPECT_EQ(at(100, 80), 0xF80000u) << "the red texel, exact";
    EXPECT_NE(at(100, 80), at(150, 70)) << "the picture's colours, not one";
    EXPECT_NE(at(150, 90), at(150, 70));
    EXPECT_NE(at(100, 80), 0xFF00FFu) << "not the console's texel";
    EXPECT_EQ(at(79, 80), 0u) << "nothing drawn beside the sprite";
    EXPECT_EQ(at(160, 80), 0u);
    uint32_t others = 0;
    for (uint32_t y = 400; y < 420; ++y)
        for (uint32_t x = 400; x < 420; ++x)
            others += at(x, y) != at(250, 130);
    EXPECT_EQ(others, 0u) << "the one texel across the sprite";
    EXPECT_NE(at(250, 130), 0u);
}

// The frame's main view at 0..320 x 0..240 holds this frame's green where a sprite reads;
// the earlier frame's red picture is held 256 lines down. Matched to it, the sprite shows
// the red.
TEST_F(D3D11FeedbackTest, ASpriteMatchedToAnEarlierFramesPictureShowsIt)
{
    auto renderer = startAtTwice();
    D3D11Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    ASSERT_TRUE(D3D11HubProbe::scene(impl).updateWorldFlags());
    D3D11HubProbe::scene(impl).feedback.note({0, 256, 320, 496});

    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 100, 50, 140, 70, 0xFF00F800u);
    test::addFillBatch(builder, 100, 306, 140, 326, 0xFF0000F8u);
    addReadingSprite(builder);
    ConsoleBatch& sprite = builder.batches[2];
    ASSERT_TRUE(D3D11HubProbe::scene(impl).feedback.matchBatch(sprite, {0, 0, 320, 240}));
    EXPECT_EQ(sprite.feedbackSource.y0, 306);
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.matched, 1u);

    bindTwiceView(impl);
    impl.drawBatch(builder.batches[0]);
    impl.drawBatch(builder.batches[1]);
    const uint32_t magenta = 0x80FF00FFu;
    const gfx::Ref<gfx::D3d11ShaderResourceView> texture = createBgraTexture(*D3D11HubProbe::device(impl), &magenta, 1,
                                                                             1);
    BatchPass plain;
    plain.kind = 0.0f;
    impl.drawConsoleBatch(sprite, plain, texture.get());
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.fromPicture, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).feedback.skipped, 0u);

    const MirrorPixels mirror(impl);
    const auto at = [&](uint32_t x, uint32_t y) { return mirror.at(x, y); };
    ASSERT_EQ(at(240, 120), 0x00F800u) << "this frame's green where the sprite's source lies";
    uint32_t red = 0;
    for (uint32_t y = 60; y < 100; ++y)
        for (uint32_t x = 80; x < 160; ++x)
            red += at(x, y) == 0xF80000u;
    EXPECT_EQ(red, 80u * 40u) << "every pixel of the sprite is the earlier picture's";
}

} // namespace
} // namespace qv
