#include "render/frame/scene_dump.h"

#include <cmath>
#include <memory>

#include "console/system.h"
#include "render/capture/scene_capture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A capture frame whose polygons are built straight into the capture: records seen
// through the identity transform, so a record's view point is its object point.
class SceneDumpTest : public ::testing::Test {
protected:
    SceneDumpTest()
    {
        CaptureTransform t;
        t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
        t.h = 200;
        t.state = 1;
        capture->frames[0].transforms.push_back(t);
        capture->captureFrame = 5;
    }

    // A polygon of the given points linked exactly; its draw command is `command`, and a
    // command in range takes the colours.
    void polygon(std::initializer_list<std::array<int16_t, 3>> points, uint32_t command,
                 std::initializer_list<std::array<uint8_t, 3>> colours = {})
    {
        CaptureLink link;
        link.linked = 1;
        link.count = uint8_t(points.size());
        link.matched = uint8_t((1u << link.count) - 1);
        link.taggedMask = link.matched;
        link.command = command;
        CaptureFrame& frame = capture->frames[0];
        uint32_t v = 0;
        for (const auto& p : points) {
            CaptureVertex record;
            record.x = p[0];
            record.y = p[1];
            record.z = p[2];
            if (p[2] > 0) {
                record.sx = int16_t(std::lround(200.0 * p[0] / p[2]));
                record.sy = int16_t(std::lround(200.0 * p[1] / p[2]));
            }
            link.chosen[v] = link.tagged[v] = link.coordRecords[v] = locate(0, uint32_t(frame.vertices.size()));
            link.words[v] = uint32_t(uint16_t(record.sx) & 0x7FF) | uint32_t(uint16_t(record.sy) & 0x7FF) << 16;
            frame.vertices.push_back(record);
            ++v;
        }
        capture->links.push_back(link);
        if (command >= draws().size() && command < 90)
            draws().resize(command + 1);
        if (command < draws().size()) {
            DrawCmd& cmd = draws()[command];
            cmd.kind = points.size() == 4 ? DrawCmd::quad : DrawCmd::triangle;
            uint32_t i = 0;
            for (const auto& c : colours) {
                cmd.vertices[i].r = c[0];
                cmd.vertices[i].g = c[1];
                cmd.vertices[i].b = c[2];
                ++i;
            }
        }
    }

    std::vector<DrawCmd>& draws() { return machine->gpu.publishedDraws; }

    // Dumps the frame to scene.obj in the folder, and gives the console lines with the
    // folder's path taken out.
    std::string dump()
    {
        request.path = folder / "scene.obj";
        request.frame = capture->captureFrame;
        const auto open = [](const std::string& path) { return std::fopen(path.c_str(), "w"); };
        std::string lines = dumpSceneFrame(*capture, machine->gpu, request, state, open);
        const std::string root = folder.root().string() + "/";
        for (std::size_t at; (at = lines.find(root)) != std::string::npos;)
            lines.erase(at, root.size());
        return lines;
    }

    TempFolder folder;
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::unique_ptr<System> machine = std::make_unique<System>();
    SceneDumpRequest request;
    SceneDumpState state;
};

TEST_F(SceneDumpTest, TheObjFileHasEachLinkedPolygonsViewPointsAndFace)
{
    polygon({{{1, 2, 3}}, {{4, 2, 3}}, {{4, 5, 3}}, {{1, 5, 3}}}, 0,
            {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{51, 102, 153}}});
    polygon({{{-7, 0, 100}}, {{7, 0, 100}}, {{0, 9, 100}}}, 1, {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}});
    polygon({{{0, 0, 50}}, {{1, 0, 50}}, {{0, 1, 50}}}, 99);
    EXPECT_EQ(dump(), R"([scene f5] wrote 7 vertices to scene.obj
[scene f5] GTE sxy range x -14..267 y 0..333 over 10 records; polygon xy range x -14..267 y 0..333 over 3 polygons
[scene f5] tagged-vertex masks over coordinate-linked polygons: 0111:2 1111:1
[scene f5] 0 untagged 3D vertex words, 0 with no recorded writer; top writers by run pc:
[scene f5] 0 distinct textures drawn (0 of 0 textured primitives named); 0 uploads seen so far:
[scene f5] wrote frame text to scene.obj.txt
)");
    EXPECT_EQ(folder.read("scene.obj"), R"(# QUAV scene capture, frame 5, view space (y up, z forward)
v 1.000 -2.000 3.000 1.000 0.000 0.000
v 4.000 -2.000 3.000 0.000 1.000 0.000
v 4.000 -5.000 3.000 0.000 0.000 1.000
v 1.000 -5.000 3.000 0.200 0.400 0.600
f 1 2 3 4
v -7.000 -0.000 100.000 0.004 0.008 0.012
v 7.000 -0.000 100.000 0.016 0.020 0.024
v 0.000 -9.000 100.000 0.027 0.031 0.035
f 5 6 7
)");
    const std::string text = folder.read("scene.obj.txt");
    // The polygon whose draw command is out of range: texture mode 9 and no colours.
    EXPECT_NE(text.find("\npoly 2 3 99 7 9 0 0 4 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 7 0 0 1 0:7 0:8 0:9 - "),
              std::string::npos)
        << text;
    EXPECT_EQ(
        text.rfind("xform 0 0 4096 0 0 0 4096 0 0 0 4096 0 0 0 0 0 200 12\nvert 0 0 1 2 3 67 133 0 0 0 00000000\n", 0),
        0u)
        << text;
}

TEST_F(SceneDumpTest, TheSummaryLineCountsEveryPolygonLink)
{
    polygon({{{1, 2, 3}}, {{4, 2, 3}}, {{4, 5, 3}}, {{1, 5, 3}}}, 0);
    polygon({{{-7, 0, 100}}, {{7, 0, 100}}, {{0, 9, 100}}}, 1);
    polygon({{{0, 0, 50}}, {{1, 0, 50}}, {{0, 1, 50}}}, 99);
    // The second polygon's first tag names the record of the same point in the third; the
    // third's names another point.
    CaptureLink& second = capture->links[1];
    capture->frames[0].vertices.push_back(capture->frames[0].vertices[4]);
    second.tagged[0] = locate(0, 10);
    capture->links[2].tagged[1] = locate(0, 0);
    // Tied by coordinate at one vertex only, with a wrong tag; and nothing at all.
    CaptureLink loose;
    loose.count = 3;
    loose.matched = 1;
    loose.wrongMask = 2;
    capture->links.push_back(loose);
    capture->links.push_back(CaptureLink{});
    // A vertex seen behind the camera, and a record the GTE flagged as saturated.
    capture->frames[0].vertices[8].z = -5;
    capture->frames[0].vertices[9].flag = 0x00004000;
    draws()[0].depth = 2;
    draws()[0].textureUpload = 1;
    draws()[1].depth = 3;
    draws()[1].textureSource = 3;
    DrawCmd rect;
    rect.kind = DrawCmd::rectangle;
    draws().push_back(rect);
    capture->uploads.resize(2);

    std::string error;
    ASSERT_TRUE(openReplacementPack(state.store, folder / "store", true, &error)) << error;
    request.coverageTo = 6;
    request.path.clear();
    const auto open = [](const std::string&) -> std::FILE* { return nullptr; };
    EXPECT_EQ(dumpSceneFrame(*capture, machine->gpu, request, state, open),
              "[scene f5] polys 5: linked 3 (60.0%) unambiguous 3 partial 1 none 1 | records depth 3/0/0/0 mixed 0, "
              "spread<=3 3 | exact 3 (60.0%) agree 1 disagree 2 (same pt 1 diff pt 1) tagonly 0 parttag 0 wrong 1 "
              "stale 0 | gte verts 11 xforms 1 fog 0 | 2D rects 1 lines 0 fills 0 | tex 1/2 named (drawn 0 straddle "
              "1 partial 0), clut 1, distinct 1 | 320x240p | fog 0/10 colours, wrong 0 stale 0 | reproj max 0.33px, "
              ">1.5px 1 of 9\n"
              "[scene f5] replacements: 0 of 1 named textures in the store, 0 of 0 video frames\n"
              "[scene f5] meshes 1 (0 drawn last time) faces 3 (0 drawn last time)\n");
    request.coverageFrom = 6;
    EXPECT_EQ(dumpSceneFrame(*capture, machine->gpu, request, state, open), "") << "frame 5 lies outside";
}

TEST_F(SceneDumpTest, ADumpWaitsForAFrameThatDrawsButNotBeyondEight)
{
    const struct {
        uint64_t frame;
        bool links;
        bool due;
    } cases[] = {
        {9, true, false}, {10, false, false}, {17, false, false}, {18, false, true}, {10, true, true},
    };
    for (const auto& c : cases) {
        SceneDumpRequest asked;
        asked.path = "x.obj";
        asked.frame = 10;
        capture->captureFrame = c.frame;
        capture->links.assign(c.links ? 1 : 0, CaptureLink{});
        EXPECT_EQ(sceneDumpDue(*capture, asked), c.due) << c.frame;
        EXPECT_EQ(asked.frame, c.due ? c.frame : 10u);
    }
    SceneDumpRequest none;
    EXPECT_FALSE(sceneDumpDue(*capture, none)) << "no path: nothing pending";

    // Reached with nothing drawn, the dump is the header line alone.
    capture->links.clear();
    capture->captureFrame = 5;
    dump();
    EXPECT_EQ(folder.read("scene.obj"), "# QUAV scene capture, frame 5, view space (y up, z forward)\n");
}

TEST_F(SceneDumpTest, AMovieFrameIsWrittenOncePerContent)
{
    std::string error;
    ASSERT_TRUE(openReplacementPack(state.store, folder / "store", true, &error)) << error;
    state.movies = true;
    request.movieTo = 100;
    const auto movieUpload = [&](uint16_t x) {
        CaptureUpload upload;
        upload.x = x;
        upload.width = upload.height = 16;
        upload.source = sourceMdec15;
        upload.hash = 0xF11A;
        capture->uploads.resize(std::max<std::size_t>(capture->uploads.size(), 1));
        capture->uploads.push_back(upload);
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 16; ++column)
                capture->vramOwner[Vram::index(x + column, row)] = uint32_t(capture->uploads.size() - 1);
    };
    movieUpload(0);
    const auto open = [](const std::string&) -> std::FILE* { return nullptr; };
    EXPECT_EQ(dumpSceneFrame(*capture, machine->gpu, request, state, open), "");
    movieUpload(64);
    ++capture->captureFrame;
    EXPECT_EQ(dumpSceneFrame(*capture, machine->gpu, request, state, open), "");
    EXPECT_EQ(state.nextUpload, 3u);
    EXPECT_TRUE(folder.exists("store/video_000000000000f11a.bmp"));
    const std::string manifest = folder.read("store/manifest.txt");
    EXPECT_EQ(manifest.substr(manifest.find("\nvideo ")), "\nvideo 000000000000f11a video_000000000000f11a.bmp\n");
}

} // namespace
} // namespace qv::test
