// The demo's race paused on its own world: Start makes the title copy the buffer on show into
// the other within video memory and show that one from then on. The world's picture the
// renderer drew for the buffer on show must go with the copy, and be shown as it was, or
// the paused race would show the console's own picture of its last frame, or the world's
// picture without the look the scan-out gives the world.
#include "demo_world_rig.h"

namespace qv::test {
namespace {

// The demo's state word that is 1 while the race is paused (tests/guest/demo/demo.h).
constexpr uint32_t kPausedWord = demoStateRecord + 4 * 24;

class DemoRacePauseTest : public DemoWorldRig {
protected:
    std::vector<uint32_t> shownPicture()
    {
        std::vector<uint32_t> picture;
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(renderer->readPicture(picture, width, height))
            << D3D12HubProbe::pictureReads(renderer->impl()).error();
        EXPECT_EQ(size_t(width) * height, picture.size());
        return picture;
    }
};

TEST_F(DemoRacePauseTest, StartPausesOnTheWorldsPictureCarriedByTheTitlesCopy)
{
    ASSERT_NO_FATAL_FAILURE(startRace());
    D3D12Renderer::Impl& impl = renderer->impl();
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(kThrottle));
    ASSERT_EQ(D3D12HubProbe::resolve(impl).pictures.counts.carried, 0u);

    // The frame Start is pressed in draws nothing: the title copies the buffer on show into
    // the other, to be shown from the next refresh on; the window shows the world's picture
    // of the buffer on show once more.
    ASSERT_NO_FATAL_FAILURE(frame(kThrottle | demoStartButton));
    ASSERT_EQ(console.word(kPausedWord), 1u);
    const uint32_t sourceY = console.sys.gpu.publishedDisplay.startY;
    EXPECT_EQ(D3D12HubProbe::resolve(impl).ledger.counts.copiedWhole, 1u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).pictures.counts.carried, 1u);
    EXPECT_NE(renderer->info("").find("; 1 carried by a copy\n"), std::string::npos) << renderer->info("");
    const std::vector<uint32_t> onShow = shownPicture();

    // Paused, the window shows the copy from the picture carried with it, just as the
    // picture on show was shown, frame after frame.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(frame(kThrottle));
        const uint32_t copyY = console.sys.gpu.publishedDisplay.startY;
        EXPECT_NE(copyY, sourceY) << "the copy on show";
        const int slot = D3D12HubProbe::resolve(impl).pictures.classifyRect(impl.displayRect());
        ASSERT_GE(slot, 0) << "the copy on show has a picture of its own";
        EXPECT_EQ(D3D12HubProbe::resolve(impl).pictures.slots[size_t(slot)].rect.y0, int32_t(copyY));
        EXPECT_TRUE(shownPicture() == onShow) << "the carried picture shown as the world's, paused frame " << i;
    }
    EXPECT_EQ(console.word(kPausedWord), 1u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).pictures.counts.carried, 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

} // namespace
} // namespace qv::test
