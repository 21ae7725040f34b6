#include "render/sun/sun_law_check.h"

#include "core/quillore_module.h"
#include "core/title_module.h"
#include "render/capture/capture_records.h"
#include "render/pictures/sprite_profile.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/sun/sun_fixtures.h"
#include "world/sun/sun_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int16_t drawX = 4, drawY = 6;

// The known record drawing its disc alone: no rays (glowFrom below S), nothing past the
// grey's point. On the straight camera the disc covers 45,20 to 55,30.
SunRecord discOnly()
{
    SunRecord r = test::knownRecord();
    r.afterGrey = 0;
    r.glowFrom = 0;
    return r;
}

// A title that calls its textured draws the sun's body and its masked untextured draws
// the glare, and answers with the record and camera it is given.
class SunTitle : public TitleModule {
public:
    int sunKindOf(const DrawCmd& command) override { return command.depth != 0 ? 1 : command.maskCheck ? 3 : 0; }
    bool sunRecord(const SunRecordView& view, SunRecord& out, SunCamera& camera, std::string& why) override
    {
        seenRecords = view.records;
        seenCommands = view.commands ? view.commands->size() : 0;
        if (!answers) {
            why = reason;
            return false;
        }
        out = record;
        camera = this->camera;
        return true;
    }

    bool answers = true;
    std::string reason;
    SunRecord record = discOnly();
    SunCamera camera = [] {
        SunCamera c = test::straightCamera();
        c.drewDisc = true;
        c.note = "the fake's camera";
        return c;
    }();
    const CaptureFrame* seenRecords = nullptr;
    size_t seenCommands = 0;
};

// The game's draw of the disc: palette 0x11 is 272,0; page 0x12 is 128,256 in mode 0.
DrawCmd gameDisc(uint8_t grey = 77, int dx = 0)
{
    DrawCmd d;
    d.kind = DrawCmd::quad;
    d.vertexCount = 4;
    d.depth = 1;
    d.blend = 1;
    d.clutX = 272;
    d.pageX = 128;
    d.pageY = 256;
    d.offsetX = drawX;
    d.offsetY = drawY;
    d.sequence = 40;
    const int xs[4] = {45, 55, 45, 55}, ys[4] = {20, 20, 30, 30};
    const uint16_t us[4] = {1, 3, 1, 3}, vs[4] = {2, 2, 4, 4};
    for (int j = 0; j < 4; ++j)
        d.vertices[j] = {xs[j] + drawX + dx, ys[j] + drawY, grey, grey, grey, us[j], vs[j]};
    return d;
}

DrawCmd plainDraw(uint32_t sequence)
{
    DrawCmd d;
    d.kind = DrawCmd::rectangle;
    d.sequence = sequence;
    return d;
}

struct SunLawRun {
    SunLawRun()
    {
        options.sunMode = SunMode::modern;
        inputs.title = &title;
        inputs.options = &options;
        inputs.stage = &stage;
        inputs.sprites = &sprites;
        inputs.drawnFromLaw = &drawn;
    }
    void run(const std::vector<DrawCmd>& draws, uint64_t frame, const SunLinks& links = {})
    {
        sunStatusText(check, inputs, depths, draws, links, frame);
    }

    SunTitle title;
    RendererOptions options;
    StageFrame stage;
    SunRecords sprites;
    std::array<uint64_t, 3> drawn{};
    SunLawInputs inputs;
    SunCaptureDepths depths;
    SunLawCheck check;
};

TEST(SunLawCheckTest, AFrameIdenticalToTheLaw)
{
    SunLawRun t;
    const std::vector<DrawCmd> draws{plainDraw(39), gameDisc()};
    t.run(draws, 7);
    EXPECT_EQ(t.check.status,
              "    sun law (4b, frame 7): law 1 sprites, game 1: 1 paired, 1 identical; 0 the law's alone, 0 the "
              "game's; the worst pair 0 px and 0 levels apart\n"
              "      from the fake's camera\n"
              "      projected 50,25 (S 75, inside the record's window at a half-width of 160); the chain's law 0, "
              "drawn at 0; the sky's glow 0 levels\n"
              "      linked to Seam A's records: sun_body 0 of 1, lens_flare 0 of 0, sun_glare 0 of 0\n"
              "      since the host started: 1 frames drew a sun, 1 identical to the law, 0 not built; 1 of 1 "
              "primitives identical, the worst 0 px and 0 levels apart");
    EXPECT_EQ(t.title.seenCommands, 2u);
    EXPECT_EQ(t.title.seenRecords, nullptr) << "no link and no marked entry: no kept frame";

    // The stage record carries the title's record, and no note.
    EXPECT_TRUE(t.stage.hasSunRecord);
    EXPECT_EQ(t.stage.sunRecord.span, 300);
    EXPECT_EQ(t.stage.missing(StagePart::sunRecord), nullptr);
    EXPECT_TRUE(t.check.hasStored);
    EXPECT_EQ(t.check.storedFrame, 7u);

    // In the modern sun the game's disc is drawn as the law's.
    ASSERT_EQ(t.check.replacementOf, (std::vector<int32_t>{-1, 0}));
    ASSERT_EQ(t.check.lawDrawCommands.size(), 1u);
    EXPECT_EQ(t.check.lawDrawCommands[0].vertices[3].x, 55 + drawX);
    EXPECT_EQ(t.check.lawDrawCommands[0].vertices[3].v, 4);
    EXPECT_EQ(t.check.lawPrimitivesDrawn.size(), 1u);
    EXPECT_EQ(t.drawn, (std::array<uint64_t, 3>{1, 0, 0}));
}

TEST(SunLawCheckTest, LinkedCornersAreCheckedAgainstTheKeptFrame)
{
    SunLawRun t;
    // The kept frame at depth 2 holds the disc's corners as the straight camera projected them.
    CaptureFrame kept;
    CaptureTransform camera;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 4096;
    camera.h = 500;
    kept.transforms.push_back(camera);
    const int16_t corners[4][3] = {{90, 40, 1000}, {110, 40, 1000}, {90, 60, 1000}, {120, 60, 1000}};
    for (const auto& c : corners) {
        CaptureVertex v;
        v.x = c[0], v.y = c[1], v.z = c[2], v.sz = 1000;
        kept.vertices.push_back(v);
    }
    t.depths.kept[1] = &kept;
    const SunLinks links{{40, {locate(1, 0), locate(1, 1), locate(1, 2), locate(1, 3)}}};
    t.run({gameDisc()}, 3, links);
    EXPECT_EQ(t.title.seenRecords, &kept);
    EXPECT_NE(t.check.status.find("; 3 of 4 projected corners the game's own records; first: law sun_body palette "
                                  "272,0 uv 1,2 corners 45,20 55,20 45,30 55,30 grey 77: corner 3 is not the point "
                                  "the game's record holds"),
              std::string::npos)
        << t.check.status;
    EXPECT_NE(t.check.status.find("linked to Seam A's records: sun_body 1 of 1,"), std::string::npos);
    EXPECT_EQ(t.check.framesIdentical, 1u) << "a corner's record is no pixel of the picture";

    // Links into another kept frame than the first one named are dropped.
    SunLawRun other;
    other.depths.kept[1] = &kept;
    const SunLinks mixed{{40, {locate(1, 0), locate(0, 1), noRecord, noRecord}}};
    other.run({gameDisc()}, 3, mixed);
    EXPECT_NE(other.check.status.find("; 1 of 1 projected corners"), std::string::npos) << other.check.status;
}

TEST(SunLawCheckTest, NotBuiltFramesAndTheirReasons)
{
    SunLawRun t;
    t.title.answers = false;
    t.title.reason = "the title's camera was not found";
    t.run({gameDisc()}, 1);
    t.title.reason = "another reason";
    t.run({gameDisc()}, 2);
    t.title.reason = "the title's camera was not found";
    t.run({gameDisc(), gameDisc()}, 3);
    EXPECT_EQ(t.check.status,
              "    sun law (4b, frame 3): not built: the title's camera was not found (2 primitives of the game's)\n"
              "      since the host started: 3 frames drew a sun, 0 identical to the law, 3 not built; 0 of 0 "
              "primitives identical, the worst 0 px and 0 levels apart\n"
              "      first not built: frame 1: the title's camera was not found\n"
              "        not built 1x: another reason\n"
              "        not built 2x: the title's camera was not found");
    EXPECT_EQ(t.check.lawNotBuiltFrames, 3u);
    EXPECT_TRUE(t.check.replacementOf.empty()) << "every draw drawn as the game drew it";
    EXPECT_FALSE(t.stage.hasSunRecord);
    EXPECT_STREQ(t.stage.missing(StagePart::sunRecord), "no frame has drawn the title's sun yet");
}

TEST(SunLawCheckTest, TheSameFrameTwiceCountsOnce)
{
    SunLawRun t;
    t.run({gameDisc()}, 5);
    const std::string status = t.check.status;
    t.run({gameDisc(3)}, 5); // now three levels off, but the account stands
    EXPECT_EQ(t.check.status, status);
    EXPECT_EQ(t.check.framesCounted, 1u);
    EXPECT_EQ(t.check.primitivesSeen, 1u);
    ASSERT_EQ(t.check.lawDrawCommands.size(), 1u) << "the replacements are made again";
    EXPECT_EQ(t.check.lawDrawCommands[0].vertices[0].r, 77);

    t.run({gameDisc(3)}, 6);
    EXPECT_EQ(t.check.framesCounted, 2u);
    EXPECT_EQ(t.check.worstLevels, 74);
    EXPECT_EQ(t.check.firstNotIdentical.substr(0, 44), "frame 6: law 1 sprites, game 1: 1 paired, 0 ");
}

TEST(SunLawCheckTest, MissLinesOnlyFromTwoMisses)
{
    SunLawRun t;
    t.run({gameDisc(77, 2)}, 1); // one miss: the pair is two pixels apart
    EXPECT_EQ(t.check.status.find("miss: "), std::string::npos);
    t.run({gameDisc(77, 2),
           [] {
               DrawCmd d = gameDisc();
               d.kind = DrawCmd::triangle;
               return d;
           }()},
          2);
    EXPECT_NE(t.check.status.find("\n        miss: law sun_body palette 272,0"), std::string::npos) << t.check.status;
    EXPECT_NE(t.check.status.find("\n        miss: the game's palette 272,0 uv 1,2 corners 45,20"), std::string::npos);
    EXPECT_EQ(t.check.gameWithoutLawSprite, 1u);
}

TEST(SunLawCheckTest, AGlareAloneMakesTheFrameBuilt)
{
    SunLawRun t;
    t.title.record = test::glareRecord();
    t.title.camera = test::glareCamera();
    t.title.camera.drewGlare = true;
    t.title.camera.note = "the glare's camera";
    DrawCmd glare;
    glare.kind = DrawCmd::quad;
    glare.vertexCount = 4;
    glare.maskCheck = 1;
    t.run({glare}, 9);
    EXPECT_TRUE(t.check.hasStored);
    EXPECT_NE(t.check.status.find("from the glare's camera\n      no disc drawn this frame: the light is the last "
                                  "disc's\n      the glare: the mirrored sun at 50,250 (height 500), axes 500 x "
                                  "500, cue 125, centre 0A141E, counter 0\n"),
              std::string::npos)
        << t.check.status;

    // A glare that fails with no disc: not built, the glare's reason.
    SunLawRun failed;
    failed.title.record = test::glareRecord();
    failed.title.record.glareRules = false;
    failed.title.camera = t.title.camera;
    failed.run({glare}, 9);
    EXPECT_NE(failed.check.status.find("not built: the glare: the record has no rules for the glare (1 primitives"),
              std::string::npos)
        << failed.check.status;
}

TEST(SunLawCheckTest, NothingToCheck)
{
    // The title draws no sun: the account stands and the stage record gets the note.
    SunLawRun t;
    QuilloreModule quillore;
    t.inputs.title = &quillore;
    t.run({gameDisc()}, 1);
    EXPECT_TRUE(t.check.status.empty());
    EXPECT_EQ(t.check.framesCounted, 0u);
    EXPECT_STREQ(t.stage.missing(StagePart::sunRecord), "no frame has drawn the title's sun yet");

    // The console sun without the engine sky asks the title nothing.
    SunLawRun console;
    console.options.sunMode = SunMode::game;
    console.run({gameDisc()}, 1);
    EXPECT_EQ(console.title.seenCommands, 0u);
    console.inputs.engineSkyInForce = true;
    console.run({gameDisc()}, 2);
    EXPECT_EQ(console.title.seenCommands, 1u);
    EXPECT_TRUE(console.check.replacementOf.empty()) << "only the modern sun replaces draws";

    // A stored record is handed to every later frame's stage record.
    SunLawRun later;
    later.run({gameDisc()}, 1);
    later.stage = StageFrame{};
    later.run({}, 2);
    EXPECT_TRUE(later.stage.hasSunRecord);
}

// The sky that glows, as the engine's would.
class GlowSky : public SunGlowSky {
public:
    void setGlow(int glow) override { levels.push_back(glow); }
    std::vector<int> levels;
};

TEST(SunLawCheckTest, TheGreyAndTheChainInTheModernSun)
{
    // Past the grey's point the known record draws its grey (shade 100 over 320 x 240) and a
    // chain of six sprites that the game did not draw.
    SunLawRun t;
    t.title.record.afterGrey = 1;
    DrawCmd grey;
    grey.kind = DrawCmd::rectangle;
    grey.offsetX = drawX;
    grey.offsetY = drawY;
    grey.vertices[0] = {drawX, drawY, 90, 90, 90, 0, 0};
    grey.width = 320;
    grey.height = 240;
    grey.blend = 1;
    grey.sequence = 41;
    t.run({gameDisc(), grey}, 1);
    ASSERT_EQ(t.check.replacementOf, (std::vector<int32_t>{0, 1}));
    const DrawCmd& drawn = t.check.lawDrawCommands[1];
    EXPECT_EQ(drawn.kind, DrawCmd::rectangle);
    EXPECT_EQ(drawn.width, 320);
    EXPECT_EQ(drawn.vertices[3].x, drawX);
    EXPECT_EQ(drawn.vertices[2].g, 100) << "the law's shade on every corner";
    EXPECT_EQ(t.check.greysReplaced, 1u);
    EXPECT_EQ(t.check.lawSpritesNotDrawn, 6u);
    EXPECT_EQ(t.check.lawPrimitivesDrawn.size(), 2u);
    EXPECT_NE(t.check.status.find("law 8 sprites, game 2: 2 paired, 1 identical; 6 the law's alone"), std::string::npos)
        << t.check.status;

    // The sky's glow instead of the grey: ((3072 - 2000) x 1000 x 2) >> 16 = 32 levels, given to
    // the engine's sky only while it is in force.
    GlowSky sky;
    SunLawRun glow;
    glow.title.record.afterGrey = 2;
    glow.inputs.engineSky = &sky;
    glow.run({gameDisc()}, 1);
    EXPECT_TRUE(sky.levels.empty());
    glow.inputs.engineSkyInForce = true;
    glow.run({gameDisc()}, 2);
    EXPECT_EQ(sky.levels, std::vector<int>{32});
    EXPECT_NE(glow.check.status.find("the sky's glow 32 levels"), std::string::npos);
}

TEST(SunLawCheckTest, Texts)
{
    const struct {
        uint8_t code;
        const char* text;
    } codes[] = {{0, "none"},
                 {1, "untextured: geometry the game computes, not a sprite"},
                 {6, "the texels are not a radial profile"},
                 {7, "the sprite is larger than the fit's cost budget"},
                 {8, "none"}};
    for (const auto& c : codes)
        EXPECT_STREQ(spriteWhyNotText(c.code), c.text) << int(c.code);

    SunLawCheck check;
    EXPECT_EQ(describeSunRecord(check, ""), "");
    EXPECT_EQ(describeSunRecord(check, "no camera"), "    sun record (4b): no camera\n");
    check.status = "    sun law (4b, frame 1): x";
    EXPECT_EQ(describeSunRecord(check, ""), "    sun law (4b, frame 1): x\n");
}

TEST(SunLawCheckTest, CaptureDepthOfTheMarkedEntries)
{
    const struct {
        std::vector<uint8_t> tags;
        uint32_t depth;
    } cases[] = {
        {{}, 4},           {{0}, 1},    {{1}, 2},    {{2}, 3},
        {{2, 2, 1, 0}, 3}, {{2, 1}, 2}, {{2, 0}, 1}, {{1, 1, 0, 2, 2}, 2},
        {{0, 0, 1, 1}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sunCaptureDepth(c.tags), c.depth) << testing::PrintToString(c.tags);
}

} // namespace
} // namespace qv
