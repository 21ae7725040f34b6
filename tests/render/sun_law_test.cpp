#include "render/sun_law.h"

#include "console/draw_cmd.h"
#include "render/capture/capture_records.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

constexpr int16_t offsetX = 5, offsetY = 3;

// A textured law sprite at (x, y), 16 by 16, palette 32,480, page 640,256 with
// semi-transparency mode `mode` (its blend is mode + 1).
SunLawSprite spriteAt(int16_t x, int16_t y, uint8_t mode = 1, uint8_t grey = 200)
{
    SunLawSprite s;
    s.part = 1;
    const int16_t xs[4] = {x, int16_t(x + 16), x, int16_t(x + 16)};
    const int16_t ys[4] = {y, y, int16_t(y + 16), int16_t(y + 16)};
    const uint8_t us[4] = {0, 15, 0, 15}, vs[4] = {64, 64, 79, 79};
    for (int j = 0; j < 4; ++j) {
        s.cornerX[j] = xs[j];
        s.cornerY[j] = ys[j];
        s.u[j] = us[j];
        s.v[j] = vs[j];
    }
    s.palette = uint16_t(32 / 16 | 480 << 6);
    s.page = uint16_t(640 / 64 | 1 << 4 | mode << 5);
    s.red = s.green = s.blue = grey;
    return s;
}

// The game's quad drawing the sprite as it stands, moved by (dx, dy), in colour grey.
DrawCmd drawOf(const SunLawSprite& s, int dx = 0, int dy = 0, uint8_t grey = 200)
{
    DrawCmd d;
    d.kind = DrawCmd::quad;
    d.vertexCount = 4;
    d.depth = 1;
    d.blend = s.blend();
    d.clutX = 32;
    d.clutY = 480;
    d.pageX = 640;
    d.pageY = 256;
    d.offsetX = offsetX;
    d.offsetY = offsetY;
    for (int j = 0; j < 4; ++j) {
        d.vertices[j] = {s.cornerX[j] + offsetX + dx, s.cornerY[j] + offsetY + dy, grey, grey, grey, s.u[j], s.v[j]};
    }
    return d;
}

SunLawCheck check(const std::vector<SunLawSprite>& law, const std::vector<DrawCmd>& sun,
                  const std::vector<DrawCmd>& frame = {}, const SunLawRecords* records = nullptr)
{
    std::vector<const DrawCmd*> draws;
    for (const DrawCmd& d : sun)
        draws.push_back(&d);
    return checkSunLaw(law, draws, frame.data(), frame.size(), records);
}

TEST(SunLawTest, Descriptions)
{
    SunLawSprite rect;
    rect.rect = true;
    rect.cornerX[0] = 10;
    rect.cornerY[0] = -4;
    rect.cornerX[1] = 30;
    rect.cornerY[1] = 2;
    rect.red = 77;
    EXPECT_EQ(describeLawSprite(rect), "rect 10,-4 30x2 grey 77");
    EXPECT_EQ(describeLawSprite(spriteAt(-8, 20)),
              "sun_body palette 32,480 uv 0,64 corners -8,20 8,20 -8,36 8,36 grey 200");
    SunLawSprite nameless = spriteAt(0, 0);
    nameless.part = 0;
    EXPECT_EQ(describeLawSprite(nameless).substr(0, 13), "none palette ");
}

TEST(SunLawTest, PairingAndItsNotes)
{
    const SunLawSprite a = spriteAt(0, 0), b = spriteAt(40, 0);
    const struct {
        const char* name;
        std::vector<SunLawSprite> law;
        std::vector<DrawCmd> sun;
        uint32_t paired, identical, lawAlone, gameAlone;
        int32_t worstCorner, worstColour;
        std::vector<int32_t> lawOfDraw;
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
        const SunLawCheck r = check(c.law, c.sun);
        EXPECT_EQ(r.lawSprites, c.law.size()) << c.name;
        EXPECT_EQ(r.gameDraws, c.sun.size()) << c.name;
        EXPECT_EQ(r.paired, c.paired) << c.name;
        EXPECT_EQ(r.identical, c.identical) << c.name;
        EXPECT_EQ(r.lawAlone, c.lawAlone) << c.name;
        EXPECT_EQ(r.gameAlone, c.gameAlone) << c.name;
        EXPECT_EQ(r.worstCorner, c.worstCorner) << c.name;
        EXPECT_EQ(r.worstColour, c.worstColour) << c.name;
        EXPECT_EQ(r.lawOfDraw, c.lawOfDraw) << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
        EXPECT_EQ(r.firstNote, c.notes.empty() ? "" : c.notes.front()) << c.name;
    }
}

TEST(SunLawTest, ShadedSpritesPairWithUntexturedQuadsByEveryCorner)
{
    SunLawSprite s = spriteAt(0, 0);
    s.shaded = true;
    for (int j = 0; j < 4; ++j)
        s.cornerColours[j][0] = s.cornerColours[j][1] = s.cornerColours[j][2] = uint8_t(100 + j);
    DrawCmd d = drawOf(s);
    d.depth = 0;
    for (int j = 0; j < 4; ++j)
        d.vertices[j].r = d.vertices[j].g = d.vertices[j].b = uint8_t(100 + j);
    d.vertices[3].g = 110;
    const SunLawCheck r = check({s}, {d});
    EXPECT_EQ(r.paired, 1u);
    EXPECT_EQ(r.worstColour, 7);
}

TEST(SunLawTest, SeventeenNotesKeepSixteen)
{
    std::vector<DrawCmd> sun;
    for (int i = 0; i < 17; ++i) {
        DrawCmd d = drawOf(spriteAt(int16_t(i), 0));
        d.kind = DrawCmd::triangle;
        sun.push_back(d);
    }
    const SunLawCheck r = check({}, sun);
    EXPECT_EQ(r.gameAlone, 17u);
    ASSERT_EQ(r.notes.size(), 16u);
    EXPECT_EQ(r.firstNote, r.notes.front());
    EXPECT_NE(r.notes.back().find("corners 15,0"), std::string::npos);
}

TEST(SunLawTest, RectanglesAreFoundInTheFrameDraws)
{
    SunLawSprite rect;
    rect.rect = true;
    rect.cornerX[0] = 20;
    rect.cornerY[0] = 30;
    rect.cornerX[1] = 64;
    rect.cornerY[1] = 2;
    rect.page = 2 << 5; // blend 3
    rect.red = rect.green = rect.blue = 90;
    DrawCmd other;
    other.kind = DrawCmd::rectangle;
    DrawCmd bar = other;
    bar.offsetX = offsetX;
    bar.offsetY = offsetY;
    bar.vertices[0] = {20 + offsetX, 30 + offsetY, 90, 90, 96, 0, 0};
    bar.width = 64;
    bar.height = 2;
    bar.blend = 3;

    SunLawCheck r = check({rect}, {}, {other, bar});
    EXPECT_EQ(r.gameDraws, 1u);
    EXPECT_EQ(r.paired, 1u);
    EXPECT_EQ(r.drawOfSprite, std::vector<int32_t>{1});
    EXPECT_EQ(r.worstColour, 6);
    EXPECT_EQ(r.notes, std::vector<std::string>{"law rect 20,30 64x2 grey 90 against the game's grey 90"});

    r = check({rect}, {}, {other});
    EXPECT_EQ(r.gameDraws, 0u) << "a rect with no rectangle leaves the count as it was";
    EXPECT_EQ(r.lawAlone, 1u);
    EXPECT_EQ(r.notes, std::vector<std::string>{"the law's rect 20,30 64x2 grey 90 has no primitive of the game's"});
}

TEST(SunLawTest, CornersAgainstTheCapturedRecords)
{
    SunLawSprite s = spriteAt(0, 0);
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
        SunLawSprite::CornerProjection& p = s.projections[j];
        p = {true, 10, 20, 30, 930, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, {0, 0, 900}, 160 << 16, 120 << 16, 256};
    }
    s.projections[3].linked = true; // its corner has no record
    const std::vector<std::array<int32_t, 4>> corners{{0, 1, -1, -1}};
    const std::vector<CaptureTransform> transforms{t};
    const SunLawRecords records{corners, vertices, transforms};
    const SunLawCheck r = check({s}, {drawOf(s)}, {}, &records);
    EXPECT_EQ(r.cornersTested, 2u);
    EXPECT_EQ(r.cornersMatching, 1u);
    EXPECT_EQ(r.firstNote, "law sun_body palette 32,480 uv 0,64 corners 0,0 16,0 0,16 16,16 grey 200: corner 1 is "
                           "not the point the game's record holds");
    EXPECT_EQ(r.identical, 1u);
}

} // namespace
} // namespace qv
