// The demo title's movie pack: the build writes a film of ours beside the title's profile in
// place of its intro movie, and the modern display shows its frames where the console shows
// the intro's, recognised by the picture decoder's fingerprint of each decode.
#include "test_paths.h"

#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "render/capture/scene_capture.h"
#include "render/movie/movie_display.h"
#include "render/movie/movie_packs.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qv {
namespace {

// The demo's state word that counts the intro's frames shown (tests/guest/demo/demo.h).
constexpr uint32_t movieFramesWord = test::demoStateRecord + 4 * 5;
constexpr uint32_t introFrames = 48;

TEST(DemoIntroFilmTest, TheTitlesMoviePackStandsForEveryFrameOfItsIntro)
{
    // The title names its folder within the program's own, as the program runs it.
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    DemoTitle title;
    SceneCapture capture;
    capture.title = &title;
    test::GuestConsole console;
    console.sys.attachCapture(capture);
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;

    RendererOptions options;
    options.modernMovies = true;
    MoviePacks movies;
    movies.options = &options;
    movies.titleModule = &title;
    movies.drawsMovies = true;
    // A refresh a vertical blank, as the modern display plans one for its window.
    for (int i = 0; i < 400 && console.word(movieFramesWord) < introFrames; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        showConsoleDisplay(movies, &capture, &console.sys.gpu);
        movies.planDisplay(1280, 960);
    }
    ASSERT_EQ(console.word(movieFramesWord), introFrames) << "the intro played to its end";

    const std::string status = movies.status();
    EXPECT_NE(status.find("  movie packs: 1 in title/QVDM-00001/movies\n"
                          "    intro: 48 frames at 8x8 (the console's 256x192), bt709 limited, 8-bit, 48 key frames\n"),
              std::string::npos)
        << status;
    EXPECT_EQ(status.find("not read"), std::string::npos) << status;
    // The intro fills the display: its frames are the film's, none of them left to the game.
    EXPECT_EQ(movies.vsyncsSmallPart, 0u) << status;
    EXPECT_EQ(movies.framesInNoPack, 0u) << status;
    EXPECT_GE(movies.framesShown + movies.framesLate, introFrames / 2) << status;
    EXPECT_GT(movies.framesShown, 0u) << status;

    // Each decode the capture keeps is the film's frame of its place in the intro.
    ASSERT_FALSE(capture.decodes.empty());
    const uint64_t lastDecode = capture.decodes.back().id;
    for (const MovieDecode& decode : capture.decodes) {
        int pack = -1;
        uint32_t frame = 0;
        ASSERT_TRUE(movies.frameFor(decode.id, decode.fingerprint, pack, frame)) << "decode " << decode.id;
        EXPECT_EQ(pack, 0);
        EXPECT_EQ(frame, introFrames - 1 - (lastDecode - decode.id)) << "decode " << decode.id;
    }
    std::filesystem::current_path(kept);
}

} // namespace
} // namespace qv
