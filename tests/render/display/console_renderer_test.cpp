// What the two console renderers answer to the operations they have no work for, and the
// source picture that is their shown picture.
#include "render/display/canvas_renderer.h"
#include "render/display/classic_renderer.h"

#include "platform/window_fake.h"
#include "render/frame_input.h"
#include "vram_pattern.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

struct IntegerScaling final : CanvasOptions {
    std::string scaling() const override { return "integer"; }
};

struct Made {
    const char* name;
    std::function<std::unique_ptr<ConsoleRenderer>()> make;
};

const Made kRenderers[] = {
    {"classic", [] { return std::make_unique<ClassicRenderer>(); }},
    {"canvas", [] { return std::make_unique<CanvasRenderer>(std::make_unique<IntegerScaling>()); }},
};

TEST(ConsoleRendererTest, AnswersWithoutWorkWhereTheyHaveNone)
{
    for (const Made& made : kRenderers) {
        SCOPED_TRACE(made.name);
        const std::unique_ptr<ConsoleRenderer> renderer = made.make();
        EXPECT_STREQ(renderer->name(), made.name);
        const std::shared_ptr<const ModelPackage> none;
        renderer->addModels({none});
        renderer->takeModels({none});
        std::string reason = "kept";
        EXPECT_FALSE(renderer->busy(&reason));
        EXPECT_FALSE(renderer->busy(nullptr));
        EXPECT_EQ(renderer->settleFrames(), 0);
        renderer->settle();
        EXPECT_EQ(renderer->queuedPresents(), -1);

        std::vector<uint32_t> words;
        uint32_t width = 0, height = 0;
        EXPECT_FALSE(renderer->readLayer("smoke", words, width, height));
        EXPECT_FALSE(renderer->readLayer(nullptr, words, width, height));
        void* out = nullptr;
        uint32_t outWidth = 0, outHeight = 0;
        EXPECT_FALSE(renderer->overlayTarget(&out, &outWidth, &outHeight));
        EXPECT_FALSE(renderer->nativeHandle("device", &out));
        EXPECT_EQ(out, nullptr);
        for (const char* feature : {"stage", "wide", "hud", "offscreen", ""})
            EXPECT_FALSE(renderer->supports(feature)) << feature;
        StageFrame stage;
        EXPECT_FALSE(renderer->resolvedStage(stage));
    }
}

TEST(ConsoleRendererTest, TheSourcePictureIsTheShownPicture)
{
    for (const Made& made : kRenderers) {
        SCOPED_TRACE(made.name);
        const std::unique_ptr<ConsoleRenderer> renderer = made.make();
        std::vector<uint32_t> pixels, source;
        uint32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
        EXPECT_FALSE(renderer->readSourcePicture(source, sourceWidth, sourceHeight));

        Gpu gpu;
        test::drawPattern(gpu);
        FrameInput frame;
        frame.gpu = &gpu;
        renderer->takeFrame(frame);
        ASSERT_TRUE(renderer->readPicture(pixels, width, height));
        ASSERT_TRUE(renderer->readSourcePicture(source, sourceWidth, sourceHeight));
        EXPECT_EQ(sourceWidth, width);
        EXPECT_EQ(sourceHeight, height);
        EXPECT_EQ(source, pixels);
    }
}

} // namespace
} // namespace qv
