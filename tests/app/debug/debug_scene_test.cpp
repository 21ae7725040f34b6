#include "app/debug/debug_server.h"

#include <memory>

#include "../../render/capture/pose_frames.h"
#include "app/debug/debug_fixture.h"
#include "app/debug/scene_script.h"
#include "app/disc_fixture.h"
#include "render/capture/scene_capture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class DebugSceneTest : public ::testing::Test {
protected:
    DebugSceneTest()
    {
        DebugHost host;
        host.sceneCapture = [this](bool) { return capture.get(); };
        f.server.attach(machine.get(), std::move(host));
        client = f.connect();
    }

    std::string ask(const std::string& line) { return f.ask(client, line + "\n"); }

    void expectReplies(std::initializer_list<std::pair<const char*, const char*>> replies)
    {
        for (const auto& [line, reply] : replies)
            EXPECT_EQ(ask(line), reply) << line;
    }

    // The capture switched on, then one scripted frame with its pictures and a movie frame.
    void scriptedFrame()
    {
        ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
        uploadPictures(3);
        script.movieFrame(160, 0, 7);
        script.drawFrame(0);
    }

    // The texture and its palette, uploaded from RAM, and a movie frame beside the picture.
    void uploadPictures(uint32_t paletteSeed, uint32_t paletteX = 0)
    {
        std::vector<uint32_t> texels(32), palette(8);
        for (uint32_t i = 0; i < texels.size(); ++i)
            texels[i] = 0x01234567u * (i + 1);
        for (uint32_t i = 0; i < palette.size(); ++i)
            palette[i] = (paletteSeed + i) * 0x00010001u;
        script.upload(640, 0, 4, 16, texels, SceneScript::pixels, 0x80013000);
        script.upload(paletteX, 480, 16, 1, palette, SceneScript::pixels + 0x1000, 0x80013100);
    }

    DebugFixture f;
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::unique_ptr<System> machine = std::make_unique<System>();
    SceneScript script{*machine, *capture};
    plat::Socket client = 0;
};

TEST_F(DebugSceneTest, TheSwitchAndTheSummaryWithTheCaptureOff)
{
    const char* offSummary = R"--(capture off  frame index 0  next tag id 1
  depth 0: 0 records, 0 xforms, 0 fog events, ids from 0 (in progress)
  depth 1: 0 records, 0 xforms, 0 fog events, ids from 0 (last complete)
  depth 2: 0 records, 0 xforms, 0 fog events, ids from 0
  depth 3: 0 records, 0 xforms, 0 fog events, ids from 0
camera: no title module (the pose is estimated), no guest memory; last complete frame does not carry an exact pose
links: 0 in the frame in progress, 0 in the last complete frame
SXY tag FIFO 0 0 0
display list: 0 now, 0 at the last vsync
ok
)--";
    expectReplies({
        {"scene", offSummary},
        {"scene stats",
         R"--(err capture is off (`scene on`, or run the host with --scene-cov)
)--"},
        {"scene on",
         R"--(capture attached; records begin with the next transform
ok
)--"},
        {"scene on",
         R"--(already on
ok
)--"},
        {"scene off",
         R"--(ok
)--"},
        {"scene", offSummary},
        {"scene on",
         R"--(capture attached; records begin with the next transform
ok
)--"},
    });
}

TEST_F(DebugSceneTest, TheLinkReportsOfAScriptedFrame)
{
    scriptedFrame();
    expectReplies({
        {"scene",
         R"--(capture on  frame index 1  next tag id 8
  depth 0: 0 records, 0 xforms, 0 fog events, ids from 8 (in progress)
  depth 1: 7 records, 2 xforms, 1 fog events, ids from 1 (last complete)
  depth 2: 0 records, 0 xforms, 0 fog events, ids from 0
  depth 3: 0 records, 0 xforms, 0 fog events, ids from 0
camera: no title module (the pose is estimated), guest memory reachable; last complete frame does not carry an exact pose
links: 0 in the frame in progress, 4 in the last complete frame
SXY tag FIFO 5 6 7
display list: 0 now, 7 at the last vsync
ok
)--"},
        {"scene stats",
         R"--(last complete frame: 4 polygons, 3 linked (75.0%), 0 partial, 1 none
exact by tag 2 (50.0%), 0 of them linkable by tag alone; partly tagged 0; wrong tag 1; stale tag 1
records from depth 1/2/3: 3/0/0  (expired 0, mixed 0)
reprojection: max 0.51 px, >1.5 px on 0 of 10 comparable vertices
GTE this frame: 7 records, 2 xforms, 1 fog events
records by coordinate: 7 coordinates, the most at one 1, at 186,146
lights: 0 lit transforms, 0 normal-colour ops; 0 ops on 0 transforms ran under another light than their transform's first; 0 ran before their transform's first vertex (held for it)
tagged-vertex masks over coordinate-linked polygons (v0v1v2v3): 0000:1 1110:1 1111:1
ok
)--"},
        {"scene polys",
         R"--(  #0     order 3     3v matched 7 amb 0 tagged 7 EXACT depth 1  v0 110,70  v1 210,70  v2 110,170
  #1     order 4     4v matched F amb 0 tagged F EXACT depth 1  v0 133,93  v1 186,93  v2 133,146  v3 186,146
  #2     order 5     3v matched 7 amb 0 tagged 0 depth 1  v0 110,70 wr 80012304  v1 210,70 wr 80012304  v2 110,170 wr 80012304
  #3     order 6     3v matched 0 amb 0 tagged 0 WRONG STALE depth -  v0 16,16  v1 32,16  v2 16,32 wr 8001240C
4 shown of 4 matching (4 polygons)
ok
)--"},
        {"scene polys exact",
         R"--(  #0     order 3     3v matched 7 amb 0 tagged 7 EXACT depth 1  v0 110,70  v1 210,70  v2 110,170
  #1     order 4     4v matched F amb 0 tagged F EXACT depth 1  v0 133,93  v1 186,93  v2 133,146  v3 186,146
2 shown of 2 matching (4 polygons)
ok
)--"},
        {"scene polys untagged",
         R"--(  #2     order 5     3v matched 7 amb 0 tagged 0 depth 1  v0 110,70 wr 80012304  v1 210,70 wr 80012304  v2 110,170 wr 80012304
1 shown of 1 matching (4 polygons)
ok
)--"},
        {"scene polys partial",
         R"--(0 shown of 0 matching (4 polygons)
ok
)--"},
        {"scene polys wrong",
         R"--(  #3     order 6     3v matched 0 amb 0 tagged 0 WRONG STALE depth -  v0 16,16  v1 32,16  v2 16,32 wr 8001240C
1 shown of 1 matching (4 polygons)
ok
)--"},
        {"scene polys stale",
         R"--(  #3     order 6     3v matched 0 amb 0 tagged 0 WRONG STALE depth -  v0 16,16  v1 32,16  v2 16,32 wr 8001240C
1 shown of 1 matching (4 polygons)
ok
)--"},
        {"scene polys unlinked",
         R"--(  #3     order 6     3v matched 0 amb 0 tagged 0 WRONG STALE depth -  v0 16,16  v1 32,16  v2 16,32 wr 8001240C
1 shown of 1 matching (4 polygons)
ok
)--"},
        {"scene polys 1 1",
         R"--(  #1     order 4     4v matched F amb 0 tagged F EXACT depth 1  v0 133,93  v1 186,93  v2 133,146  v3 186,146
  ... more
1 shown of 3 matching (4 polygons)
ok
)--"},
        {"scene polys 0 0",
         R"--(  ... more
0 shown of 1 matching (4 polygons)
ok
)--"},
        {"scene edges",
         R"--(last complete frame: 1 routines; per routine, polygons inside the clip, partly out, wholly past a side (and the most px past it), wholly above or below
  op func_80010000 ra func_00000000 matrix from func_00000000      3 polys  in     3  part     0  sides     0 (   0 px)  ends     0
1 polygons not linked to a record (the 2D layer, or a miss)
ok
)--"},
        {"scene writers",
         R"--(3 untagged 3D vertex words in 4 polygons (0 partly tagged); 0 with no recorded writer
  pc 80012304      3 words  in func_80010000+2304
ok
)--"},
        {"scene stats cur",
         R"--(frame in progress: 0 polygons, 0 linked (0.0%), 0 partial, 0 none
exact by tag 0 (0.0%), 0 of them linkable by tag alone; partly tagged 0; wrong tag 0; stale tag 0
records from depth 1/2/3: 0/0/0  (expired 0, mixed 0)
reprojection: max 0.00 px, >1.5 px on 0 of 0 comparable vertices
GTE this frame: 0 records, 0 xforms, 0 fog events
lights: 0 lit transforms, 0 normal-colour ops; 0 ops on 0 transforms ran under another light than their transform's first; 0 ran before their transform's first vertex (held for it)
tagged-vertex masks over coordinate-linked polygons (v0v1v2v3):
ok
)--"},
        {"scene edges cur",
         R"--(frame in progress: 0 routines; per routine, polygons inside the clip, partly out, wholly past a side (and the most px past it), wholly above or below
0 polygons not linked to a record (the 2D layer, or a miss)
ok
)--"},
    });
}

TEST_F(DebugSceneTest, PolygonsInFullByIndexFaceAndMesh)
{
    scriptedFrame();
    // A face or mesh lists its polygons as the index does, then counts them.
    const auto detail = [this](const char* line) {
        const std::string reply = ask(line);
        return reply.substr(0, reply.size() - 3);
    };
    EXPECT_EQ(ask("scene face 93ce5fe728d155b1"),
              detail("scene poly 0") + "1 polygons with face 93ce5fe728d155b1\nok\n");
    EXPECT_EQ(ask("scene mesh 0xa50aa3dd88ce338a"),
              detail("scene poly 1") + "1 polygons with mesh a50aa3dd88ce338a\nok\n");
    expectReplies({
        {"scene poly 0",
         R"--(polygon #0  order 3  3 vertices  matched 7 ambiguous 0 tagged 7 wrong 0 stale 0  exact yes  depth 1 spread 2
  face 93ce5fe728d155b1  mesh e2b5f33ee1b27d7c
     3 tri   110,70    210,70    110,170   uv   0,0    15,0     0,15   fmt 1 page 640,0 clut 0,480  rgb 808080/808080/808080  flat blend 0  mask -  clip 0,0..319,239  src 80030000
  texels: upload #1 ce126cc659c68365  4x16 at 640,0  from cpu  uploaded on frame 0  1 uploads carried it  sampled by 1 primitives (named)
  palette: 337a1b0ec5eec415 at 0,480  from upload #2 1a81972ace2b8565  16x1 at 0,480  from cpu  frame 0
  v0 word 0046006E = 110,70  from RAM 00030004
     tag record  : 1:0  obj -50 -50 0  gte 110,70 sz 1000  seq 0 xform 0 flag 00000000  view -50.0 -50.0 1000.0  reproj 110.00,70.00
     colour 808080  fog: no depth-cue event produced it
  v1 word 004600D2 = 210,70  from RAM 0003000C
     tag record  : 1:1  obj 50 -50 0  gte 210,70 sz 1000  seq 1 xform 0 flag 00000000  view 50.0 -50.0 1000.0  reproj 210.00,70.00
     colour 808080  fog: no depth-cue event produced it
  v2 word 00AA006E = 110,170  from RAM 00030014
     tag record  : 1:2  obj -50 50 0  gte 110,170 sz 1000  seq 2 xform 0 flag 00000000  view -50.0 50.0 1000.0  reproj 110.00,170.00
     colour 808080  fog: no depth-cue event produced it
ok
)--"},
        {"scene poly 2",
         R"--(polygon #2  order 5  3 vertices  matched 7 ambiguous 0 tagged 0 wrong 0 stale 0  exact no  depth 1 spread 2
     5 tri   110,70    210,70    110,170   uv   0,0     0,0     0,0    fmt 0 page 640,0 clut 0,0  rgb 0000FF/0000FF/0000FF  flat blend 0  mask -  clip 0,0..319,239  src 80030200
  v0 word 0046006E = 110,70  from RAM 00030204
     last writer pc 80012304 in func_80010000+2304
     tag record  : -
     coord record: 1:0  obj -50 -50 0  gte 110,70 sz 1000  seq 0 xform 0 flag 00000000  view -50.0 -50.0 1000.0  reproj 110.00,70.00
     colour FF0000  fog: no depth-cue event produced it
  v1 word 004600D2 = 210,70  from RAM 00030208
     last writer pc 80012304 in func_80010000+2304
     tag record  : -
     coord record: 1:1  obj 50 -50 0  gte 210,70 sz 1000  seq 1 xform 0 flag 00000000  view 50.0 -50.0 1000.0  reproj 210.00,70.00
     colour FF0000  fog: no depth-cue event produced it
  v2 word 00AA006E = 110,170  from RAM 0003020C
     last writer pc 80012304 in func_80010000+2304
     tag record  : -
     coord record: 1:2  obj -50 50 0  gte 110,170 sz 1000  seq 2 xform 0 flag 00000000  view -50.0 50.0 1000.0  reproj 110.00,170.00
     colour FF0000  fog: no depth-cue event produced it
ok
)--"},
        {"scene face 12345",
         R"--(no polygon in that frame has face 0000000000012345 (2 of 4 carry an identity)
ok
)--"},
    });
}

TEST_F(DebugSceneTest, TheGteRecordsOfAScriptedFrame)
{
    scriptedFrame();
    expectReplies({
        {"scene rec 1:0",
         R"--(record 1:0  tag id 1
  object -50 -50 0  ->  screen 110,70  sz 1000   seq 0  flag 00000000
  xform 0: RT [4096 0 0 | 0 4096 0 | 0 0 4096]  TR 0 0 1000  OFX 10485760 OFY 7864320 H 1000 sf 12
  view space -50.00 -50.00 1000.00  reprojects to 110.00,70.00  (valid)
ok
)--"},
        {"scene tag 1",
         R"--(record 1:0  tag id 1
  object -50 -50 0  ->  screen 110,70  sz 1000   seq 0  flag 00000000
  xform 0: RT [4096 0 0 | 0 4096 0 | 0 0 4096]  TR 0 0 1000  OFX 10485760 OFY 7864320 H 1000 sf 12
  view space -50.00 -50.00 1000.00  reprojects to 110.00,70.00  (valid)
ok
)--"},
        {"scene tag 0",
         R"--(tag 0: none
ok
)--"},
        {"scene tag 900",
         R"--(tag 900: stale (older than the frames kept)
ok
)--"},
        {"scene xform 1:1",
         R"--(xform 1:1: RT [4096 0 0 | 0 4096 0 | 0 0 4096]  TR 0 0 1500  OFX 10485760 OFY 7864320 H 1000 sf 12
  used by 4 records
  no object of the title's
  the world's camera then: no rotation
ok
)--"},
        {"scene xforms",
         R"--(  0: RT [4096 0 0 | 0 4096 0 | 0 0 4096]  TR 0 0 1000  OFX 10485760 OFY 7864320 H 1000 sf 12  rot pc 80012010 ra 00000000  tr pc 8001201C ra 00000000
  1: RT [4096 0 0 | 0 4096 0 | 0 0 4096]  TR 0 0 1500  OFX 10485760 OFY 7864320 H 1000 sf 12  rot pc 80012010 ra 00000000  tr pc 80012200 ra 00000000
2 xforms at depth 1
ok
)--"},
        {"scene verts 1 5",
         R"--(  1:5 obj    -40     40     10  screen  133,146  sz  1510  xform 1 seq 5 flag 00000000  pc 80012220
  1:6 obj     40     40     10  screen  186,146  sz  1510  xform 1 seq 6 flag 00000000  pc 80012230
7 records at depth 1
ok
)--"},
        {"scene fogs",
         R"--(  0: in 128.0 96.0 64.0  out 44 48 52  ir0 3036 (0.741)  fc 256 512 768  seq 7
1 fog events at depth 1
ok
)--"},
        {"scene find 110 70",
         R"--(  1:0  obj -50 -50 0  sz 1000  seq 0  xform 0  pc 80012100
1 records at 110,70 across the kept frames
ok
)--"},
        {"scene lights",
         R"--(0 lit transforms of 2 at depth 1
ok
)--"},
        {"scene cue",
         R"--(   0: DQA   -100 DQB  16777216 H 1000  far  16, 32, 48       1 events (100.0%),      1 mixed as its law mixes,      0 against it  <- the atmosphere
1 depth cues at depth 1, 1 ramps, 0 events of ramps that gave up their slot; the atmosphere the ramp with the most events mixed as its law mixes, of those with more of them than against it and than a sixteenth of the cues
ok
)--"},
        {"scene cue 2",
         R"--(0 depth cues at depth 2, 0 ramps, 0 events of ramps that gave up their slot; no ramp tallied (every event read as the air)
ok
)--"},
    });
}

TEST_F(DebugSceneTest, UploadsSourcesAndTheMovieOnDisplay)
{
    scriptedFrame();
    expectReplies({
        {"scene uploads",
         R"--(3 distinct uploads so far; display 320x240p at 0,0
      3  518f69da0b0b2ba5    16x16   at  160,0    from mdec  frame 0       x1    tex 0  clut 0
      2  1a81972ace2b8565    16x1    at    0,480  from cpu   frame 0       x1    tex 0  clut 1
      1  ce126cc659c68365     4x16   at  640,0    from cpu   frame 0       x1    tex 1  clut 0
ok
)--"},
        {"scene tex 1",
         R"--(3 distinct uploads so far; display 320x240p at 0,0
      1  ce126cc659c68365     4x16   at  640,0    from cpu   frame 0       x1    tex 1  clut 0
ok
)--"},
        {"scene src 640 0 2",
         R"--(   640,0    upload 1  ce126cc659c68365  4x16 at 640,0 (+0 more)  from cpu  frame 0  in place
   641,0    upload 1  ce126cc659c68365  4x16 at 640,0 (+0 more)  from cpu  frame 0  in place
ok
)--"},
        {"scene src 1023 0 2",
         R"--(  1023,0    no upload (drawn over, or never uploaded)
  1024,0    no upload (drawn over, or never uploaded)
ok
)--"},
        {"scene video",
         R"--(display 320x240 at 0,0 15-bit  frame 1: shown (live)
  on display: decode 7  fingerprint 5eed000000000007  1 macroblocks  16x16 words at 160,0  0 of its words drawn over
  decode 7       5eed000000000007  15     1 mb   16x16  words at  160,0    256 of 256 words  frame 0
1 decoded frames kept
0 primitives at the last vsync drew a decoded frame as their texture
ok
)--"},
    });
}

TEST_F(DebugSceneTest, ArgumentErrorsRepeatTheirUsageAndPrintNothing)
{
    scriptedFrame();
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"scene bogus", "scene [on|off|stats|polys|poly|writers|rec|tag|xform|xforms|verts|fogs|find|dump]"},
        {"scene polys nothing", "filter: all|exact|untagged|partial|wrong|stale|unlinked"},
        {"scene poly", "scene poly N [cur]"},
        {"scene poly 9", "no such polygon (4 in that frame)"},
        {"scene face", "scene face HASH [cur]"},
        {"scene mesh 12g4", "scene mesh HASH [cur]"},
        {"scene rec", "scene rec DEPTH:INDEX"},
        {"scene rec 4:0", "scene rec DEPTH:INDEX"},
        {"scene rec 1:7", "no such record"},
        {"scene tag x", "scene tag ID"},
        {"scene xform 1:2", "no such xform"},
        {"scene xforms 4", "scene xforms DEPTH [FROM N]"},
        {"scene fogs 1 x", "scene fogs DEPTH [FROM N]"},
        {"scene find 12", "scene find X Y"},
        {"scene find 12 x", "scene find X Y (decimal)"},
        {"scene lights 4", "scene lights [DEPTH]"},
        {"scene cue z", "scene cue [DEPTH]"},
        {"scene uploads x", "scene uploads [FROM N]"},
        {"scene tex 1 y", "scene tex [FROM N]"},
        {"scene src 1", "scene src X Y [N]"},
        {"scene video n", "scene video [N]"},
        {"scene pose x", "scene pose [DEPTH] [noaudit]"},
        {"scene pose 3", "depth must leave a previous frame to compare against"},
        {"scene reproject x", "scene reproject [DEPTH]"},
        {"scene reproject 3", "depth must leave a previous frame"},
        {"scene meshes x", "scene meshes [N]"},
        {"scene dump", "scene dump PATH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.line), std::string("err ") + c.error + "\n") << c.line;
    EXPECT_EQ(ask("scene find -3 7"), "0 records at -3,7 across the kept frames\nok\n");
    EXPECT_EQ(ask("scene src 5 5 0"), "ok\n");

    f.server.attach(nullptr, DebugHost{});
    EXPECT_EQ(ask("scene"), "err no machine attached\n");
}

TEST_F(DebugSceneTest, SwitchedOffTheKeptFramesStaySummarisedAndRecordsBeginAgainWithATransform)
{
    scriptedFrame();
    script.project({{1, 2, 3}}, SceneScript::code);
    EXPECT_EQ(ask("scene off"), "ok\n");
    EXPECT_FALSE(machine->captureAttached());
    const std::string summary = ask("scene");
    EXPECT_EQ(summary.rfind("capture off  frame index 1  next tag id 9\n", 0), 0u) << summary;
    EXPECT_NE(summary.find("\n  depth 1: 7 records, 2 xforms, 1 fog events, ids from 1 (last complete)\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(ask("scene rec 1:0"), "err capture is off (`scene on`, or run the host with --scene-cov)\n");

    // Projected with the capture off, a vertex leaves no record; switched on again, the
    // next one starts a transform of its own though no control register was written.
    script.project({{1, 2, 3}}, SceneScript::code);
    EXPECT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    script.project({{1, 2, 3}}, SceneScript::code);
    EXPECT_EQ(capture->frames[0].vertices.size(), 2u);
    EXPECT_EQ(capture->frames[0].transforms.size(), 2u);
}

// The face line of a polygon's detail, and its screen words.
std::string faceLine(const std::string& detail)
{
    const std::size_t at = detail.find("\n  face ");
    return at == std::string::npos ? "" : detail.substr(at + 1, detail.find('\n', at + 1) - at - 1);
}

TEST_F(DebugSceneTest, FaceNamesStayWhileTheCameraMovesAndChangeWithAPalette)
{
    scriptedFrame();
    const std::string textured = ask("scene poly 0"), plain = ask("scene poly 1");
    ASSERT_NE(faceLine(textured), "") << textured;
    script.drawFrame(30);
    const std::string moved = ask("scene poly 0");
    EXPECT_EQ(faceLine(moved), faceLine(textured));
    EXPECT_EQ(faceLine(ask("scene poly 1")), faceLine(plain));
    EXPECT_NE(moved.find("  v0 word 0046008C = 140,70"), std::string::npos) << moved;

    uploadPictures(9, 16);
    script.drawFrame(30, 16);
    EXPECT_NE(faceLine(ask("scene poly 0")), faceLine(textured)) << "a new palette";
    EXPECT_EQ(faceLine(ask("scene poly 1")), faceLine(plain)) << "the untextured quad";
    EXPECT_EQ(f.server.meshIdentity.faces, 2u);
    EXPECT_EQ(f.server.meshIdentity.facesDrawnBefore, 1u);
    EXPECT_EQ(f.server.meshIdentity.meshesDrawnBefore, 1u);
}

// Kept frames from a camera that moved 40 units ahead between depth 2 and depth 1, and
// the same frames with the title's own camera beside them.
TEST_F(DebugSceneTest, ThePoseOfAKeptFrameRecoversTheCamerasMovement)
{
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    const auto world = PoseScene::points(200);
    capture->frames[1] = PoseScene::frame(world, {0, 0, 40});
    capture->frames[2] = PoseScene::frame(world, {0, 0, 0});
    EXPECT_EQ(ask("scene pose"), R"(depth 1: 3 transforms, 200 vertices
  estimated from the geometry the GTE transformed
  R [1.0000 0.0000 0.0000 | 0.0000 1.0000 0.0000 | 0.0000 0.0000 1.0000]
  raw max|RtR-I| 0.00e+00  det 1.000000  H 200 offset 10485760,7864320
  support: 3 of 3 transforms share that rotation (1 distinct, runner-up 0)
  moved [-0.00 -0.00 40.00] (40.00 units) since 1 capture frame back - 100 of 100 far vertices follow it, 0 held still with the camera
  rotation loaded at pc 80010100 (in func_80010000)
  translation loaded at pc 80010120 (in func_80010000)
  the far geometry's middle is [-214.0 -1.0 1645.0] away in world axes (100 vertices)
  looking along world +Z: what is ahead is 1645.0 units away, and the camera is that far from it on that axis alone
  travelling 0.00 degrees off the view axis
ok
)");
}

TEST_F(DebugSceneTest, ReprojectionRanksTheCamerasMovementAboveStandingStill)
{
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    const auto world = PoseScene::points(200);
    capture->frames[1] = PoseScene::frame(world, {0, 0, 40});
    capture->frames[2] = PoseScene::frame(world, {0, 0, 0});
    EXPECT_EQ(ask("scene reproject"), R"(carrying depth 2 forward from depth 1, through H 200 offset 10485760,7864320
pairing: 200 vertices in 3 model drawings re-sent unchanged, covering 200 of 200 records (0 instances too alike to tell apart, 0 not re-sent)
  those vertices moved 3.16 px between the two frames (SZ3 1222 paired, 0 not): no two candidates can be told apart below that
  the pairs' own consensus motion is [-0.00 -0.00 40.00], followed by 200 of 200; 0 held station with the camera and 0 are movers - all scored, none excluded
    200 of the pairs are nearer than SZ3 8000, which is the subset a displacement can actually show in; every candidate is offered all 200 of them
  the title's position: not available
  the geometry's shift: not available
  this pairing's own    d [  -0.00   -0.00   40.00]  199 scored: median 0.37 px, p90 0.55, p99 0.63, worst 0.65  bias +0.01,-0.01  | static only: 0.37 px over 199  | near only: 0.37 px (p90 0.55) over 199 of 200 (the rest it could not project)
  no movement at all    d [   0.00    0.00    0.00]  199 scored: median 3.40 px, p90 20.66, p99 155.73, worst 161.33  bias +2.43,-1.25  | static only: 3.40 px over 199  | near only: 3.40 px (p90 20.66) over 199 of 200 (the rest it could not project)
  perfect knowledge            (this frame's own geometry) 199 scored: median 0.37 px
`no movement at all` is the floor of usefulness and `perfect knowledge` the ceiling of
accuracy: the GTE rounded its screen coordinates to whole pixels on a grid offset half a
pixel from this one, so nothing can score below it and a candidate that reaches it is right.
every row above is scored on the same pairs, which none of them chose.
  1 pairs were dropped at the GTE's +-1024 screen clamp, where a coordinate stops being a position.
This frame does test a pose: no movement at all costs 3.03 px more than the best candidate,
which is 115 times the 0.026 px uncertainty in the middle of 199 vertices.
ok
)");
}

TEST_F(DebugSceneTest, ReprojectionOffersTheTitlesOwnPosition)
{
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    const auto world = PoseScene::points(200);
    capture->frames[1] = PoseScene::frame(world, {0, 0, 40});
    capture->frames[2] = PoseScene::frame(world, {0, 0, 0});
    for (uint32_t d : {1u, 2u}) {
        CaptureTransform& t = capture->frames[d].transforms[0];
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, t.titleRotation);
        t.titlePosition[2] = d == 1 ? 40.0f : 0.0f;
        t.hasTitleRotation = t.hasTitlePosition = t.titleUsable = 1;
    }
    // The title's own position and the geometry's shift join the rows; the rest of the
    // report is the one above.
    const std::string reply = ask("scene reproject 1");
    const char* const rows[] = {
        "\n  the title's position  d [   0.00    0.00   40.00]  199 scored: median 0.37 px, p90 0.55, p99 0.63, worst "
        "0.65  bias +0.01,-0.01  | static only: 0.37 px over 199  | near only: 0.37 px (p90 0.55) over 199 of 200 (the "
        "rest it could not project)\n",
        "\n  the geometry's shift  d [  -0.00   -0.00   40.00]  199 scored: median 0.37 px, p90 0.55, p99 0.63, worst "
        "0.65  bias +0.01,-0.01  | static only: 0.37 px over 199  | near only: 0.37 px (p90 0.55) over 199 of 200 (the "
        "rest it could not project)\n",
        "\nThis frame does test a pose: no movement at all costs 3.03 px more than the best candidate,\n",
    };
    for (const char* row : rows)
        EXPECT_NE(reply.find(row), std::string::npos) << row << reply;
}

TEST_F(DebugSceneTest, ReprojectionWithoutPairsOrAPose)
{
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    capture->frames[1] = PoseScene::frame(PoseScene::points(200), {0, 0, 40});
    capture->frames[2] = PoseScene::frame(PoseScene::points(200, 9), {0, 0, 0});
    expectReplies({
        {"scene reproject", "carrying depth 2 forward from depth 1, through H 200 offset 10485760,7864320\n"
                            "no pairing: too few vertex blocks are re-sent between the two frames\nok\n"},
        {"scene reproject 0", "no pose: fewer than three transforms in the frame\nok\n"},
    });
}

TEST_F(DebugSceneTest, MeshesOfTheLastDrawingFrame)
{
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    EXPECT_EQ(ask("scene meshes"), "no drawing frame has ended since the capture was attached\nok\n");
    uploadPictures(3);
    script.drawFrame(0);
    script.drawFrame(30);
    const std::string header =
        R"(frame 1: 2 meshes (2 with the same face set as on the previous drawing frame), 2 faces (2 drawn then too)
  xform      faces  seen   first  mesh               recurred
)";
    EXPECT_EQ(ask("scene meshes"), header + R"(  0:1        1      1      1      a50aa3dd88ce338a yes
  0:0        1      1      0      e2b5f33ee1b27d7c yes
ok
)");
    EXPECT_EQ(ask("scene meshes 1"), header + "  0:1        1      1      1      a50aa3dd88ce338a yes\nok\n");
    EXPECT_EQ(ask("scene meshes 0"), header + "ok\n");
}

TEST_F(DebugSceneTest, ADumpIsWrittenWhenTheNextFrameThatDrawsEnds)
{
    TempFolder folder;
    InFolder here(folder.root());
    ASSERT_EQ(ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    // As every file a client names: inside the program's folder only.
    for (const std::string& outside : {folder / "a scene.obj", std::string("../a scene.obj")})
        EXPECT_EQ(ask("scene dump " + outside),
                  "err refused to write '" + outside +
                      "': a client of the debug port names a file by a plain name or a relative path inside the "
                      "program's folder, with no '..'\n");
    EXPECT_TRUE(f.server.sceneDump.path.empty());
    const std::string path = "a scene.obj";
    EXPECT_EQ(ask("scene dump " + path),
              "the next frame that draws (capture frame 0 or later; host frame 0 now) will be written to " + path +
                  " and " + path +
                  ".txt when it ends; the report line and writer histogram print on the host "
                  "console\nok\n");
    EXPECT_FALSE(folder.exists("a scene.obj.movies")) << "no store before a movie frame is written";
    uploadPictures(3);
    script.movieFrame(160, 0, 7);
    script.drawFrame(0);
    const std::string obj = folder.read("a scene.obj");
    EXPECT_EQ(obj.rfind("# QUAV scene capture, frame 0, view space (y up, z forward)\nv ", 0), 0u) << obj;
    EXPECT_NE(obj.find("\nf 1 2 3\n"), std::string::npos) << obj;
    EXPECT_TRUE(folder.exists("a scene.obj.txt"));
    EXPECT_TRUE(f.server.sceneDump.path.empty()) << "written once";
    // The movie frame decoded so far goes into a store beside the dump, named in its manifest.
    const std::string manifest = folder.read("a scene.obj.movies/manifest.txt");
    const std::size_t line = manifest.find("\nvideo ");
    ASSERT_NE(line, std::string::npos) << manifest;
    const std::string hash = manifest.substr(line + 7, 16);
    EXPECT_NE(manifest.find("video " + hash + " video_" + hash + ".bmp\n"), std::string::npos) << manifest;
    EXPECT_TRUE(folder.exists("a scene.obj.movies/video_" + hash + ".bmp"));

    // A file the run did not make is not written over; a dump with no new movie frame makes
    // no store.
    folder.write("theirs.obj", "kept");
    ask("scene dump theirs.obj");
    script.drawFrame(30);
    EXPECT_EQ(folder.read("theirs.obj"), "kept");
    EXPECT_TRUE(folder.exists("theirs.obj.txt"));
    EXPECT_FALSE(folder.exists("theirs.obj.movies"));
}

} // namespace
} // namespace qv::test
