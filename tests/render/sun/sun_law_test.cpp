#include "render/sun/sun_law.h"

#include "console/draw_cmd.h"
#include "render/capture/capture_records.h"
#include "world/sun/recorded_sun.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

constexpr int16_t offsetX = 5, offsetY = 3;

// A textured law sprite of the sun's body at (x, y), 16 by 16, palette 32,480, page 640,256 with
// semi-transparency mode `mode` (its blend is mode + 1).
SunPrim spriteAt(int16_t x, int16_t y, uint8_t mode = 1, uint8_t grey = 200)
{
    SunPrim s;
    s.part = SunPrim::sunBody;
    const int16_t xs[4] = {x, int16_t(x + 16), x, int16_t(x + 16)};
    const int16_t ys[4] = {y, y, int16_t(y + 16), int16_t(y + 16)};
    const uint8_t us[4] = {0, 15, 0, 15}, vs[4] = {64, 64, 79, 79};
    for (int j = 0; j < 4; ++j) {
        s.x[j] = xs[j];
        s.y[j] = ys[j];
        s.u[j] = us[j];
        s.v[j] = vs[j];
    }
    s.palette = uint16_t(32 / 16 | 480 << 6);
    s.page = uint16_t(640 / 64 | 1 << 4 | mode << 5);
    s.colour[0] = s.colour[1] = s.colour[2] = grey;
    return s;
}

// The game's quad drawing the sprite as it stands, moved by (dx, dy), in colour grey.
DrawCmd drawOf(const SunPrim& s, int dx = 0, int dy = 0, uint8_t grey = 200)
{
    DrawCmd d;
    d.kind = DrawCmd::quad;
    d.vertexCount = 4;
    d.depth = 1;
    d.blend = uint8_t((s.page >> 5 & 3) + 1);
    d.clutX = 32;
    d.clutY = 480;
    d.pageX = 640;
    d.pageY = 256;
    d.offsetX = offsetX;
    d.offsetY = offsetY;
    for (int j = 0; j < 4; ++j) {
        d.vertices[j] = {s.x[j] + offsetX + dx, s.y[j] + offsetY + dy, grey, grey, grey, s.u[j], s.v[j]};
    }
    return d;
}

SunLawMatch check(const std::vector<SunPrim>& law, const std::vector<DrawCmd>& sun,
                  const std::vector<DrawCmd>& frame = {}, const SunLawRecords* records = nullptr)
{
    std::vector<const DrawCmd*> draws;
    for (const DrawCmd& d : sun)
        draws.push_back(&d);
    SunLawDraw draw;
    draw.prims = law;
    return checkSunLaw(draw, draws, frame, records);
}

// The law's plain grey rectangle at (x, y), w by h.
SunPrim greyRect(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t grey)
{
    SunPrim rect;
    rect.part = SunPrim::sunGlare;
    rect.rect = 1;
    rect.x[0] = x;
    rect.y[0] = y;
    rect.x[1] = w;
    rect.y[1] = h;
    rect.colour[0] = rect.colour[1] = rect.colour[2] = grey;
    return rect;
}

TEST(SunLawTest, ASpriteIsDescribedByItsSceneParts)
{
    EXPECT_EQ(describeLawSprite(greyRect(10, -4, 30, 2, 77)), "rect 10,-4 30x2 grey 77");
    EXPECT_EQ(describeLawSprite(spriteAt(-8, 20)),
              "sun_body palette 32,480 uv 0,64 corners -8,20 8,20 -8,36 8,36 grey 200");
    // A quad's part by the parts table, "none" for 0 and for an id the table does not hold.
    const std::pair<uint8_t, const char*> parts[] = {
        {SunPrim::lensFlare, "lens_flare palette "},
        {SunPrim::sunGlare, "sun_glare palette "},
        {0, "none palette "},
        {200, "none palette "},
    };
    for (const auto& [part, opening] : parts) {
        SunPrim sprite = spriteAt(0, 0);
        sprite.part = part;
        const std::string text = describeLawSprite(sprite);
        EXPECT_EQ(text.substr(0, std::string(opening).size()), opening) << text;
    }
}

TEST(SunLawTest, PairingAndItsNotes)
{
    const SunPrim a = spriteAt(0, 0), b = spriteAt(40, 0);
    const struct {
        const char* name;
        std::vector<SunPrim> law;
        std::vector<DrawCmd> sun;
        uint32_t paired, identical, lawAlone, gameAlone;
        int32_t worstCorner, worstColour;
        std::vector<int32_t> lawOfGame;
        std::vector<std::string> notes;
    } cases[] = {
        {"one sprite, one draw, the same", {a}, {drawOf(a)}, 1, 1, 0, 0, 0, 0, {0}, {}},
        {"one sprite matching two draws: the first takes it",
         {a},
         {drawOf(a), drawOf(a)},
         1,
         1,
         0,
         1,
         0,
         0,
         {0, -1},
         {"the game's palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200 has no sprite of the law's"}},
        {"two candidates at one distance: the earlier sprite",
         {spriteAt(0, 10), spriteAt(0, -10)},
         {drawOf(spriteAt(0, 0))},
         1,
         0,
         1,
         0,
         10,
         0,
         {0},
         {"law sun_body palette 32,480 uv 0,64 corners 0,10 16,10 0,26 16,26 grey 200 against the game's palette "
          "32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200",
          "the law's sun_body palette 32,480 uv 0,64 corners 0,-10 16,-10 0,6 16,6 grey 200 has no primitive of the "
          "game's"}},
        {"the nearer of two sprites, two pixels and nine levels apart",
         {b, a},
         {drawOf(a, 2, -1, 191)},
         1,
         0,
         1,
         0,
         2,
         9,
         {1},
         {"law sun_body palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200 against the game's palette "
          "32,480 uv 0,64 corners 2,-1 18,-1 2,15 18,15 grey 191",
          "the law's sun_body palette 32,480 uv 0,64 corners 40,0 56,0 40,16 56,16 grey 200 has no primitive of the "
          "game's"}},
        {"nothing apart but the blend",
         {a},
         {[&] {
             DrawCmd d = drawOf(a);
             d.blend = 1;
             return d;
         }()},
         1,
         0,
         0,
         0,
         0,
         0,
         {0},
         {"law sun_body palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200 against the game's palette "
          "32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200, another blend"}},
        {"a triangle is not a quad",
         {},
         {[&] {
             DrawCmd d = drawOf(a);
             d.kind = DrawCmd::triangle;
             return d;
         }()},
         0,
         0,
         0,
         1,
         0,
         0,
         {-1},
         {"the game's palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200 is not a quad"}},
    };
    for (const auto& c : cases) {
        const SunLawMatch r = check(c.law, c.sun);
        EXPECT_EQ(r.law, c.law.size()) << c.name;
        EXPECT_EQ(r.game, c.sun.size()) << c.name;
        EXPECT_EQ(r.paired, c.paired) << c.name;
        EXPECT_EQ(r.identical, c.identical) << c.name;
        EXPECT_EQ(r.lawAlone, c.lawAlone) << c.name;
        EXPECT_EQ(r.gameAlone, c.gameAlone) << c.name;
        EXPECT_EQ(r.worstPixels, c.worstCorner) << c.name;
        EXPECT_EQ(r.worstLevels, c.worstColour) << c.name;
        EXPECT_EQ(r.lawOfGame, c.lawOfGame) << c.name;
        for (size_t n = 0; n < c.lawOfGame.size(); ++n)
            if (c.lawOfGame[n] >= 0) {
                EXPECT_EQ(r.gameOfLaw[size_t(c.lawOfGame[n])], int32_t(n)) << c.name;
            }
        EXPECT_EQ(r.misses, c.notes) << c.name;
        EXPECT_EQ(r.firstDifference, c.notes.empty() ? "" : c.notes.front()) << c.name;
    }
}

TEST(SunLawTest, ShadedSpritesPairWithUntexturedQuadsByEveryCorner)
{
    SunPrim s = spriteAt(0, 0);
    s.part = SunPrim::sunGlare;
    s.shaded = 1;
    for (int j = 0; j < 4; ++j)
        s.vertexColour[j][0] = s.vertexColour[j][1] = s.vertexColour[j][2] = uint8_t(100 + j);
    DrawCmd d = drawOf(s);
    d.depth = 0;
    for (int j = 0; j < 4; ++j)
        d.vertices[j].r = d.vertices[j].g = d.vertices[j].b = uint8_t(100 + j);
    d.vertices[3].g = 110;
    const SunLawMatch r = check({s}, {d});
    EXPECT_EQ(r.paired, 1u);
    EXPECT_EQ(r.worstLevels, 7);
}

TEST(SunLawTest, SeventeenNotesKeepSixteen)
{
    std::vector<DrawCmd> sun;
    for (int i = 0; i < 17; ++i) {
        DrawCmd d = drawOf(spriteAt(int16_t(i), 0));
        d.kind = DrawCmd::triangle;
        sun.push_back(d);
    }
    const SunLawMatch r = check({}, sun);
    EXPECT_EQ(r.gameAlone, 17u);
    ASSERT_EQ(r.misses.size(), 16u);
    EXPECT_EQ(r.firstDifference, r.misses.front());
    EXPECT_NE(r.misses.back().find("corners 15,0"), std::string::npos);
}

TEST(SunLawTest, RectanglesAreFoundInTheFrameDraws)
{
    SunPrim rect = greyRect(20, 30, 64, 2, 90);
    rect.page = 2 << 5; // blend 3
    DrawCmd other;
    other.kind = DrawCmd::rectangle;
    DrawCmd bar = other;
    bar.offsetX = offsetX;
    bar.offsetY = offsetY;
    bar.vertices[0] = {20 + offsetX, 30 + offsetY, 90, 90, 96, 0, 0};
    bar.width = 64;
    bar.height = 2;
    bar.blend = 3;

    SunLawMatch r = check({rect}, {}, {other, bar});
    EXPECT_EQ(r.game, 1u);
    EXPECT_EQ(r.paired, 1u);
    EXPECT_EQ(r.frameOfLaw, std::vector<int32_t>{1});
    EXPECT_EQ(r.gameOfLaw, std::vector<int32_t>{-1});
    EXPECT_EQ(r.worstLevels, 6);
    EXPECT_EQ(r.misses, std::vector<std::string>{"law rect 20,30 64x2 grey 90 against the game's grey 90"});

    r = check({rect}, {}, {other});
    EXPECT_EQ(r.game, 0u) << "a rect with no rectangle leaves the count as it was";
    EXPECT_EQ(r.lawAlone, 1u);
    EXPECT_EQ(r.misses, std::vector<std::string>{"the law's rect 20,30 64x2 grey 90 has no primitive of the game's"});
}

TEST(SunLawTest, CornersAgainstTheCapturedRecords)
{
    SunPrim s = spriteAt(0, 0);
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
    t.translation[2] = 900;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.h = 256;
    std::vector<CaptureVertex> vertices(2);
    vertices[0] = {10, 20, 30, 0, 0, 930, 0};
    vertices[1] = {11, 20, 30, 0, 0, 930, 0};
    for (int j = 0; j < 2; ++j) {
        SunSource& p = s.source[j];
        p = {1, {10, 20, 30}, 930, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, {0, 0, 900}, 160 << 16, 120 << 16, 256};
    }
    s.source[3].present = 1; // its corner has no record
    const std::vector<std::array<int32_t, 4>> corners{{0, 1, -1, -1}};
    const std::vector<CaptureTransform> transforms{t};
    const SunLawRecords records{corners, vertices, transforms};
    const SunLawMatch r = check({s}, {drawOf(s)}, {}, &records);
    EXPECT_EQ(r.projected, 2u);
    EXPECT_EQ(r.gameOwn, 1u);
    EXPECT_EQ(r.firstDifference,
              "law sun_body palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200: corner 1 is "
              "not the point the game's record holds");
    EXPECT_EQ(r.identical, 1u);
}

TEST(SunLawTest, MatchDescription)
{
    SunLawMatch match;
    match.law = 4;
    match.game = 5;
    match.paired = 3;
    match.identical = 2;
    match.lawAlone = 1;
    match.gameAlone = 2;
    match.worstPixels = 7;
    match.worstLevels = -3;
    EXPECT_EQ(describeSunLawMatch(match), "law 4 sprites, game 5: 3 paired, 2 identical; 1 the law's alone, 2 the "
                                          "game's; the worst pair 7 px and -3 levels apart");
    match.projected = 12;
    match.gameOwn = 9;
    match.firstDifference = "sprite 2 is 7 px to the left";
    EXPECT_EQ(describeSunLawMatch(match), "law 4 sprites, game 5: 3 paired, 2 identical; 1 the law's alone, 2 the "
                                          "game's; the worst pair 7 px and -3 levels apart; 9 of 12 projected corners "
                                          "the game's own records; first: sprite 2 is 7 px to the left");
}

} // namespace
} // namespace qv
