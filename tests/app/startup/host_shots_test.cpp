#include "app/pictures/host_shots.h"

#include "app/startup/host_setup.h"
#include "fake_renderer.h"
#include "formats/bmp_reader.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// The game's picture is 2x1, the window with the host's interface over it 3x1.
class PictureRenderer : public test::FakeRenderer {
public:
    PictureRenderer() : FakeRenderer("classic", std::make_shared<test::CallLog>()) {}
    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override
    {
        pixels = {0x102030, 0x405060};
        width = 2;
        height = 1;
        return true;
    }
    bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override
    {
        pixels = {0x102030, 0x405060, 0x708090};
        width = 3;
        height = 1;
        return true;
    }
};

TEST(HostShotsTest, TheDebugPortsShotWritesTheGameOrTheWholeWindow)
{
    test::TempFolder folder;
    HostSetup setup;
    setup.presentation.renderers.push_back(std::make_unique<PictureRenderer>());
    HostShots shots([&setup](const std::string& path, std::string& text, ShotPicture picture) {
        return setup.takeShot(path, text, picture);
    });
    struct Case {
        std::string arguments;
        std::string path; // empty: nothing is written
        std::string answer;
        uint32_t width;
    };
    const std::string game = folder.path("game.bmp");
    const std::string window = folder.path("window.bmp");
    const std::string nowhere = folder.path("no/such/folder/a.bmp");
    const Case cases[] = {
        {game, game, "wrote " + game + " (2x1, classic)", 2},
        {"window " + window, window, "wrote " + window + " (3x1, classic)", 3},
        {"window", "", "shot [window] PATH.bmp|PATH.png", 0},
        {nowhere, "", "the file \"" + nowhere + "\" could not be made (No such file or directory)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string answer;
        EXPECT_EQ(shots.shotCommand(c.arguments, answer), !c.path.empty());
        EXPECT_EQ(answer, c.answer);
        if (c.path.empty())
            continue;
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(readBmp(c.path, pixels, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x405060u);
    }
}

} // namespace
} // namespace qv
