// The demo's race in its first seconds, before its ground lands: the ground's load is held as
// one still being built, so the frames have the atmosphere's sky but no ground on the device
// and no picture of their own. The world's steps (its models and its depth) run at the
// ground's batch, before the title draws its course and HUD straight into video memory's
// mirror; those frames must show what the title draws, over the atmosphere's sky.
#include "demo_world_rig.h"

#include <cstdio>

namespace qv::test {
namespace {

struct Tone {
    int r = 0, g = 0, b = 0;
    bool operator==(const Tone&) const = default;
};

Tone toneOf(uint32_t p)
{
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

// How many of the console's pixels of one kind the renderer's picture shows as that kind,
// with the mean of what it shows there.
struct KindShown {
    uint64_t places = 0, shown = 0;
    double sum[3] = {};
    void take(const Tone& c, bool matches)
    {
        ++places;
        shown += matches ? 1 : 0;
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
    bool mostly(double share) const { return places > 0 && double(shown) >= share * double(places); }
    std::string text() const
    {
        const auto mean = [this](int c) { return int(places ? sum[c] / double(places) : 0); };
        return std::to_string(shown) + " of " + std::to_string(places) + " places, mean " + std::to_string(mean(0)) +
               "," + std::to_string(mean(1)) + "," + std::to_string(mean(2));
    }
};

class DemoRaceStartTest : public DemoWorldRig {
protected:
    // The race booted past its intro with its ground's load held, on until the frames draw
    // the atmosphere's sky (until its tables are made the title's own fill stands for it).
    void startHeldRace()
    {
        groundHeld = true;
        // The console's own HUD, whose words the picture is read for: the recreated HUD, on
        // by the advanced mode, leaves them out and draws its readout there.
        raceOptions.hudMode = LayerMode::game;
        capture.title = &title;
        console.sys.attachCapture(capture);
        std::string reason;
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        skipDemoIntro(console);
        ASSERT_TRUE(title.readDirective({"objects", "registry=models/registry.txt"}, reason)) << reason;
        startRenderer();
        for (int i = 0; i < 8 && !D3D12HubProbe::frameAtmosphere(renderer->impl()); ++i)
            ASSERT_NO_FATAL_FAILURE(frame(0));
        ASSERT_TRUE(D3D12HubProbe::frameAtmosphere(renderer->impl())) << "the atmosphere's sky is drawn";
    }
};

// The listing's header and the first 3D batch's clip, as four numbers each.
struct ListedWorld {
    int header[4] = {-1, -1, -1, -1};
    int clip[4] = {-2, -2, -2, -2};
    bool routed = false; // some batch has a route the walk gave it
    bool unrouted = false;
};

ListedWorld listedWorld(const std::string& listing)
{
    ListedWorld out;
    const size_t rect = listing.find("its rectangle ");
    if (rect != std::string::npos)
        std::sscanf(listing.c_str() + rect, "its rectangle %d,%d..%d,%d", &out.header[0], &out.header[1],
                    &out.header[2], &out.header[3]);
    const size_t threeD = listing.find(" 3d depth");
    const size_t clip = threeD == std::string::npos ? threeD : listing.find(" clip ", threeD);
    if (clip != std::string::npos)
        std::sscanf(listing.c_str() + clip, " clip %d,%d..%d,%d", &out.clip[0], &out.clip[1], &out.clip[2],
                    &out.clip[3]);
    for (size_t at = listing.find(" route "); at != std::string::npos; at = listing.find(" route ", at + 1)) {
        const bool unknown = at + 7 >= listing.size() || listing[at + 7] == '?';
        out.unrouted = out.unrouted || unknown;
        out.routed = out.routed || !unknown;
    }
    return out;
}

// The course and HUD the title draws before its ground lands, over the atmosphere's sky, on a
// frame showing each buffer.
void expectCourseAndHudUnderTheSky(D3D12Renderer& renderer, const GuestConsole& console)
{
    const GpuDisplayState& display = console.sys.gpu.publishedDisplay;
    ASSERT_EQ(D3D12HubProbe::groundFrames(renderer.impl()), 0u) << "the ground has not landed";
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer.readPicture(picture, width, height)) << D3D12HubProbe::pictureReads(renderer.impl()).error();
    const std::vector<uint32_t> shown = shownPicture(console.sys.gpu);
    ASSERT_EQ(width, uint32_t(display.width));
    ASSERT_EQ(height, uint32_t(display.height));
    ASSERT_EQ(shown.size(), picture.size());

    // The course's walls are the title's blue and white bricks (the car's body, which the car's
    // model takes the place of, is neither); the HUD's text is white over the top rows and
    // yellow over the bottom ones; the title fills the rest of the top rows, where the
    // atmosphere's sky stands in the fill's place.
    const Tone fill = toneOf(shown[size_t(4) * width + width / 2]);
    KindShown walls, text, sky;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Tone c = toneOf(shown[size_t(y) * width + x]), p = toneOf(picture[size_t(y) * width + x]);
            const int least = std::min({c.r, c.g, c.b}), shownLeast = std::min({p.r, p.g, p.b});
            if (c.b > 150 && c.r < 90 && c.g < 90)
                walls.take(p, p.b > 120 && p.r < 110 && p.g < 110);
            else if (y >= height / 8 && least > 200)
                walls.take(p, shownLeast > 160);
            else if (y < height / 8 && least > 200)
                text.take(p, shownLeast > 160);
            else if (y > height * 3 / 4 && c.r > 200 && c.g > 200 && c.b < 140)
                text.take(p, p.r > 160 && p.g > 160 && p.b < 160);
            else if (y < height / 4 && c == fill)
                sky.take(p, !(p == fill) && p.b > p.r && std::max({p.r, p.g, p.b}) > 12);
        }
    EXPECT_GT(walls.places, 2000u);
    EXPECT_TRUE(walls.mostly(0.9)) << walls.text();
    EXPECT_GT(text.places, 300u);
    EXPECT_TRUE(text.mostly(0.85)) << text.text();
    EXPECT_GT(sky.places, uint64_t(width) * height / 8);
    EXPECT_TRUE(sky.mostly(0.95)) << sky.text();
}

// Before its ground lands the race shows its course and HUD under the sky, in both buffers.
//
// And asked between a frame's build and its draw (the program's pictures thread draws it at the
// present), the batch listing names the world of the batches it lists, not the world of the
// frame drawn before: the title draws each frame into the other buffer of video memory. One
// held start serves both: it is most of what either costs.
TEST_F(DemoRaceStartTest, BeforeItsGroundLandsTheRaceShowsItsCourseAndHudUnderTheSkyAndListsEachFramesOwnWorld)
{
    ASSERT_NO_FATAL_FAILURE(startHeldRace());
    std::vector<uint32_t> shownRows;
    int listed = 0;
    for (int i = 0; i < 4 && (shownRows.size() < 2 || listed < 2); ++i) {
        if (i > 0) {
            ASSERT_NO_FATAL_FAILURE(buildFrame(0));
            const ListedWorld built = listedWorld(renderer->info("batches 0 400"));
            presentFrame();
            const ListedWorld drawn = listedWorld(renderer->info("batches 0 400"));
            SCOPED_TRACE("the title drawing at row " + std::to_string(drawn.clip[1]));
            EXPECT_EQ(std::vector<int>(built.header, built.header + 4), std::vector<int>(built.clip, built.clip + 4));
            EXPECT_TRUE(built.unrouted && !built.routed) << "no routes before the walk";
            EXPECT_EQ(std::vector<int>(drawn.header, drawn.header + 4), std::vector<int>(drawn.clip, drawn.clip + 4));
            EXPECT_TRUE(drawn.routed && !drawn.unrouted) << "each batch routed by the walk";
            ++listed;
        }
        const uint32_t row = console.sys.gpu.publishedDisplay.startY;
        if (std::find(shownRows.begin(), shownRows.end(), row) != shownRows.end())
            continue;
        shownRows.push_back(row);
        SCOPED_TRACE("the display starting at row " + std::to_string(row));
        ASSERT_NO_FATAL_FAILURE(expectCourseAndHudUnderTheSky(*renderer, console));
    }
    EXPECT_GE(listed, 2) << "two frames listed between their build and their draw";
    EXPECT_EQ(shownRows.size(), 2u) << "the title shows both buffers in turn";
}

} // namespace
} // namespace qv::test
