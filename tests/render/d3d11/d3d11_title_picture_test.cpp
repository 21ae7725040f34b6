// The Direct3D 11 frame picks the title's picture from the console's display area, and a
// frame without a console GPU forgets the pick.
#include "console/gpu.h"
#include "core/title_module.h"
#include "core/vram_rect.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame_input.h"
#include "render/movie/movie_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

// Offers one rectangle and accepts every picture, noting the display origin it was given.
class OneRectTitle final : public TitleModule {
public:
    void titlePictureRects(std::vector<VramRect>& rects, uint32_t displayX, uint32_t displayY) override
    {
        askedOrigin = {displayX, displayY};
        rects = {{4, 2, 8, 6}};
    }
    bool acceptsTitlePicture(uint64_t) override { return true; }

    std::array<uint32_t, 2> askedOrigin{};
};

class D3D11TitlePictureTest : public D3D11RendererFixture {
protected:
    std::unique_ptr<D3D11Renderer> makeWithTitle()
    {
        plat::gfx::Ref<plat::gfx::DxgiFactory> given = factory;
        auto renderer = std::make_unique<D3D11Renderer>(
            std::make_unique<MapSettings>(std::map<std::string, std::string>{}), nullptr, &title, shaders,
            [given] { return given; });
        TitlePictureRecord& record = D3D11HubProbe::scene(renderer->impl()).titlePicture;
        record.titleEnabled = true;
        record.pictureFlags = {true, true};
        return renderer;
    }

    OneRectTitle title;
    Gpu gpu;
    SceneCapture capture;
};

TEST_F(D3D11TitlePictureTest, AFrameWithAGpuPicksAndOneWithoutForgets)
{
    auto renderer = makeWithTitle();
    start(*renderer);
    EXPECT_EQ(D3D11HubProbe::scene(renderer->impl()).titlePicture.title, &title);

    GpuDisplayState& display = gpu.publishedDisplay;
    display.startX = 32;
    display.startY = 16;
    display.width = 256;
    display.height = 224;
    gpu.vram.at(32 + 5, 16 + 3) = 0x03E0;

    FrameInput console;
    console.frame = 1;
    console.gpu = &gpu;
    console.capture = &capture;
    renderer->takeFrame(console);
    const TitlePictureRecord& record = D3D11HubProbe::scene(renderer->impl()).titlePicture;
    EXPECT_EQ(title.askedOrigin, (std::array<uint32_t, 2>{32, 16}));
    ASSERT_EQ(record.candidates.size(), 1u);
    EXPECT_NE(record.hash, 0u);
    EXPECT_EQ(record.rect, (VramRect{4, 2, 8, 6}));
    EXPECT_EQ(record.displayRect, (std::array<int32_t, 4>{36, 18, 44, 24}));
    EXPECT_EQ(record.choices, 1u);

    MoviePicture picture;
    FrameInput movie;
    movie.frame = 2;
    movie.movie = &picture;
    renderer->takeFrame(movie);
    EXPECT_EQ(record.hash, 0u);
    EXPECT_EQ(record.rect, VramRect{});
    EXPECT_EQ(record.displayRect, (std::array<int32_t, 4>{}));
    EXPECT_TRUE(record.candidates.empty());
    EXPECT_EQ(record.choices, 1u);
}

} // namespace
} // namespace qv
