#include "fixture_files.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_packs.h"
#include "temp_folder.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

RendererOptions modernMovies()
{
    RendererOptions options;
    options.modernMovies = true;
    return options;
}

TEST(MoviePacksTest, ReportBeforeAndWithoutPacks)
{
    RendererOptions console;
    RendererOptions unknown;
    unknown.moviesWordKnown = false;
    const RendererOptions modern = modernMovies();
    struct Case {
        const RendererOptions* options;
        bool draws;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, true, "  movie packs: modern.movies is console - the game's own frames\n"},
        {&console, true, "  movie packs: modern.movies is console - the game's own frames\n"},
        {&unknown, true,
         "  movie packs: modern.movies is console - the game's own frames (the setting was not a value this build "
         "knows)\n"},
        {&modern, false, "  movie packs: modern.movies asks for them, but this backend draws none\n"},
        {&modern, true, "  movie packs: read when the first scan-out asks (none yet)\n"},
    };
    for (const Case& c : cases) {
        MoviePacks packs(std::make_unique<test::SilentCodec>());
        packs.options = c.options;
        packs.drawsMovies = c.draws;
        EXPECT_EQ(packs.status(), c.want);
    }

    MoviePacks packs(std::make_unique<test::SilentCodec>());
    packs.options = &modern;
    packs.drawsMovies = true;
    EXPECT_FALSE(packs.refresh());
    EXPECT_FALSE(packs.decoder.started());
    EXPECT_EQ(packs.status(),
              "  movie packs: 0 in (the title names no folder) - none, so the game's own frames\n"
              "    shown: 0 frames over 0 vsyncs, on 0 of those vsyncs with the game's own pixels over or around the "
              "picture; the game's own: 0 frames not decoded in time (0 vsyncs), 0 in no pack, 0 vsyncs not whole on "
              "display, 0 mostly drawn over, 0 in a small part of the display\n"
              "    in the game's own windows (drawn as a texture): 0 frames made from packs, 0 asked before they were "
              "decoded (the console's texels until they were), 0 in no pack\n"
              "    decoder: 0 decoded, 0 seeks, 0 skipped over, 0.0 ms a frame, 0 errors\n");
}

TEST(MoviePacksTest, ReadsTheTitlesFolderOnce)
{
    test::TempFolder folder("movie_packs");
    test::writeBytes(folder / "a.movie", {1});
    test::writeBytes(folder / "b.movie", test::moviePackBytes(test::movieManifest(2, "9"), test::ivfFile({{0}, {1}})));
    test::MovieFolderTitle title(folder.root().string());
    const RendererOptions modern = modernMovies();
    MoviePacks packs(std::make_unique<test::SilentCodec>());
    packs.options = &modern;
    packs.drawsMovies = true;
    packs.titleModule = &title;
    EXPECT_FALSE(packs.refresh());
    EXPECT_FALSE(packs.decoder.started());
    const std::string report = packs.status();
    EXPECT_NE(report.find("  movie packs: 0 in " + folder.root().string() + " - none, so the game's own frames\n"),
              std::string::npos);
    const size_t first = report.find("    not read: " + folder / "a.movie");
    const size_t second = report.find("    not read: its first frame is not a key frame\n");
    EXPECT_NE(first, std::string::npos) << report;
    EXPECT_NE(second, std::string::npos) << report;
    EXPECT_LT(first, second);

    // A pack added later is not seen: the folder is read once a run.
    test::writeBytes(folder / "c.movie", test::moviePackBytes(test::movieManifest(2, "0"), test::ivfFile({{0}, {1}})));
    EXPECT_FALSE(packs.refresh());

    MoviePacks fresh(std::make_unique<test::SilentCodec>());
    fresh.options = &modern;
    fresh.drawsMovies = true;
    fresh.titleModule = &title;
    EXPECT_TRUE(fresh.refresh());
    EXPECT_TRUE(fresh.decoder.started());
    fresh.lastShownPack = 0;
    fresh.lastShownFrame = 1;
    fresh.decoder.want(0, 0);
    fresh.decoder.waitUntilIdle();
    const std::string status = fresh.status();
    EXPECT_NE(
        status.find("    intro: 2 frames at 64x64 (the console's 320x240), bt709 limited, 10-bit, 1 key frames\n"),
        std::string::npos)
        << status;
    EXPECT_NE(status.find(" 2 errors - last: frame 1: dav1d failed\n"), std::string::npos) << status;
    EXPECT_NE(status.find("    last shown: intro frame 1\n"), std::string::npos) << status;
}

TEST(MoviePacksTest, RestsAfterASecondWithoutFilm)
{
    struct Case {
        bool captured;
        bool pal;
        uint32_t limit;
    };
    const Case cases[] = {{true, true, 50}, {true, false, 60}, {false, false, 1}};
    for (const Case& c : cases) {
        MoviePacks packs(std::make_unique<test::SilentCodec>());
        packs.display.captured = c.captured;
        packs.display.pal = c.pal;
        for (uint32_t n = 1; n <= c.limit + 3; ++n) {
            packs.noteIdle();
            EXPECT_EQ(packs.idleVsyncs.load(), std::min(n, c.limit));
        }
        packs.noteShown();
        EXPECT_EQ(packs.idleVsyncs.load(), 0u);
    }
}

TEST(MoviePacksTest, OptionalReportLines)
{
    const RendererOptions modern = modernMovies();
    MoviePacks packs(std::make_unique<test::SilentCodec>());
    packs.options = &modern;
    packs.drawsMovies = true;
    EXPECT_FALSE(packs.refresh());
    packs.vsyncsDrawnOver = 2;
    packs.lastDrawnOverCaptureFrame = 77;
    packs.replayWithoutMovies = 3;
    packs.ambiguousDecodes = 4;
    packs.hudVsyncs = 5;
    packs.hudPixels = 6;
    packs.keptRegionCount = 1;
    packs.keptDisplayWidth = 320;
    packs.keptDisplayHeight = 240;
    packs.keptRegions[0] = {1, 2, 3, 4, 5, 6, 7, 8};
    packs.display.replayRecordedMovies = true;
    const std::string status = packs.status();
    for (const char* want :
         {"    a replay: the frames on display are the ones its scene trace recorded (PKT_MOVIE)\n",
          "    the last frame mostly drawn over: at the capture's frame 77\n",
          "    3 vsyncs of a replay whose scene trace carries no movie frames (recorded before it kept them): the "
          "game's own\n",
          "    4 decodes were frames several packs hold, with no frame before them to say which film: the game's own\n",
          "    on 5 vsyncs the title's HUD stood in for some of the game's own pixels over the film (its subtitles set "
          "as text: render/hud_stage), 6 pixels of them on the last\n",
          "    the game's own pixels last kept: 1 region of a 320x240 display: 1,2-3,4 to 7x8 at 5,6;\n"})
        EXPECT_NE(status.find(want), std::string::npos) << want;
}

// Three packs whose fingerprints repeat within and across films.
MoviePackList sharedPrints()
{
    const std::vector<std::vector<uint64_t>> films = {{0xA, 0xB, 0xA, 0xC}, {0xA, 0xD, 0xC, 0xE}, {0xE, 0xC}};
    MoviePackList list;
    for (const auto& prints : films) {
        MoviePack pack;
        for (uint32_t n = 0; n < prints.size(); ++n) {
            pack.fingerprints.push_back(prints[n]);
            pack.byFingerprint.emplace(prints[n], n);
        }
        list.packs.push_back(pack);
    }
    return list;
}

TEST(MoviePacksTest, FindsTheFilmFrameOfAFingerprint)
{
    const MoviePackList list = sharedPrints();
    struct Case {
        uint64_t print;
        int previousPack;
        uint32_t previousFrame;
        bool found;
        int pack;
        uint32_t frame;
        bool ambiguous;
    };
    const Case cases[] = {
        {0xB, -1, 0, true, 0, 1, false},  {0xD, 0, 3, true, 1, 1, false},
        {0xF, 0, 0, false, -1, 0, false}, {0xA, -1, 0, false, -1, 0, true}, // the first frame of two films
        {0xA, 0, 1, true, 0, 2, false},                                     // a repeated picture advances the film
        {0xA, 0, 2, true, 0, 0, false},                                     // none after the previous frame: the first
        {0xA, 1, 0, true, 1, 0, false},   {0xC, -1, 0, false, -1, 0, true}, // in three films, the first frame of none
        {0xC, 2, 0, true, 2, 1, false},   {0xE, 0, 5, true, 2, 0, false},   // the one film it starts
    };
    for (const Case& c : cases) {
        int pack = 7;
        uint32_t frame = 7;
        bool ambiguous = !c.ambiguous;
        EXPECT_EQ(findMovieFrame(list.packs, c.print, c.previousPack, c.previousFrame, pack, frame, ambiguous), c.found)
            << c.print;
        EXPECT_EQ(pack, c.pack) << c.print;
        EXPECT_EQ(frame, c.frame) << c.print;
        EXPECT_EQ(ambiguous, c.ambiguous) << c.print;
    }
    // An `also` line adds its frame after the film's own; the frames still come ascending.
    MoviePack late = list.packs[0];
    late.byFingerprint.emplace(0xB, 0);
    EXPECT_EQ(late.framesFor(0xB), (std::vector<uint32_t>{0, 1}));
}

TEST(MoviePacksTest, IdentifiesUploadsThroughTheRingOfAnswers)
{
    MoviePacks packs(std::make_unique<test::SilentCodec>());
    packs.list = sharedPrints();
    int pack = -1;
    uint32_t frame = 0;
    EXPECT_FALSE(packs.frameFor(5, 0xA, pack, frame));
    EXPECT_EQ(packs.ambiguousDecodes, 1u);
    EXPECT_TRUE(packs.frameFor(10, 0xB, pack, frame));
    EXPECT_EQ(pack, 0);
    EXPECT_EQ(frame, 1u);
    // The answer for the sequence before says which film and where in it.
    EXPECT_TRUE(packs.frameFor(11, 0xA, pack, frame));
    EXPECT_EQ(pack, 0);
    EXPECT_EQ(frame, 2u);
    // A sequence answered before keeps its answer.
    EXPECT_TRUE(packs.frameFor(11, 0xD, pack, frame));
    EXPECT_EQ(pack, 0);
    EXPECT_EQ(frame, 2u);
    EXPECT_FALSE(packs.frameFor(5, 0xB, pack, frame));
    EXPECT_EQ(packs.ambiguousDecodes, 1u);
    // Sixteen later answers push it out of the ring.
    for (uint64_t sequence = 100; sequence < 116; ++sequence)
        packs.frameFor(sequence, 0xF, pack, frame);
    EXPECT_TRUE(packs.frameFor(11, 0xD, pack, frame));
    EXPECT_EQ(pack, 1);
    EXPECT_EQ(frame, 1u);
}

} // namespace
} // namespace qv
