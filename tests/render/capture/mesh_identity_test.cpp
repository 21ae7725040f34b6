#include "render/capture/mesh_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"

namespace qv {
namespace {

struct Face {
    int16_t points[3][3];
    uint32_t transform;
    uint64_t palette;
};

// A frame of exact polygons built straight into the capture: each polygon's records get
// the object points given and a screen point moved by the camera's shift.
class MeshIdentityTest : public ::testing::Test {
protected:
    void frame(const std::vector<Face>& faces, int16_t shift)
    {
        capture->links.clear();
        commands.clear();
        CaptureFrame& kept = capture->frames[0];
        kept.clear();
        kept.transforms.resize(8);
        for (const Face& face : faces) {
            CaptureLink link;
            link.linked = 1;
            link.count = 3;
            link.command = uint32_t(commands.size());
            for (int v = 0; v < 3; ++v) {
                CaptureVertex record;
                record.x = face.points[v][0];
                record.y = face.points[v][1];
                record.z = face.points[v][2];
                record.sx = int16_t(record.x + shift);
                record.sy = record.y;
                record.transform = face.transform;
                link.chosen[v] = locate(0, uint32_t(kept.vertices.size()));
                kept.vertices.push_back(record);
            }
            DrawCmd cmd;
            cmd.depth = face.palette ? 1 : 0;
            cmd.paletteHash = face.palette;
            commands.push_back(cmd);
            capture->links.push_back(link);
        }
        ++capture->captureFrame;
        identity.update(*capture, commands);
    }

    std::vector<uint64_t> faceHashes() const
    {
        std::vector<uint64_t> hashes;
        for (const CaptureLink& link : capture->links)
            hashes.push_back(link.face);
        return hashes;
    }

    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::vector<DrawCmd> commands;
    MeshIdentity identity;
};

const Face first{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 0, 0x1111};
const Face second{{{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 0, 0x1111};
const Face other{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, 1, 0};

TEST_F(MeshIdentityTest, TheNamesStayWhenOnlyTheCameraMovesAndChangeWithThePalette)
{
    frame({first, second, other}, 0);
    const std::vector<uint64_t> still = faceHashes();
    EXPECT_EQ(identity.faces, 3u);
    EXPECT_EQ(identity.facesDrawnBefore, 0u) << "the first update has nothing before it";
    EXPECT_EQ(identity.meshesDrawnBefore, 0u);
    ASSERT_EQ(identity.meshes.size(), 2u);
    EXPECT_EQ(identity.meshes[0].faces, 2u) << "largest first";
    EXPECT_EQ(identity.meshes[0].transform, 0u);
    EXPECT_EQ(identity.meshes[1].transform, 1u);
    const uint64_t mesh = identity.meshes[0].hash;
    EXPECT_EQ(capture->links[0].mesh, mesh);
    EXPECT_EQ(capture->links[1].mesh, mesh);

    frame({second, first, other}, 40);
    EXPECT_EQ(faceHashes()[0], still[1]) << "moved on screen, reordered";
    EXPECT_EQ(faceHashes()[1], still[0]);
    EXPECT_EQ(identity.meshes[0].hash, mesh) << "the faces are sorted before the mesh is named";
    EXPECT_EQ(identity.facesDrawnBefore, 3u);
    EXPECT_EQ(identity.meshesDrawnBefore, 2u);
    EXPECT_TRUE(identity.meshes[0].drawnBefore);

    Face repainted = first;
    repainted.palette = 0x2222;
    frame({repainted, second, other}, 40);
    EXPECT_NE(faceHashes()[0], still[0]) << "a new palette names a new face";
    EXPECT_EQ(faceHashes()[1], still[1]);
    EXPECT_NE(identity.meshes[0].hash, mesh);
    EXPECT_EQ(identity.facesDrawnBefore, 2u);
    EXPECT_FALSE(identity.meshes[0].drawnBefore);
}

TEST_F(MeshIdentityTest, AFrameWithoutExactPolygonsChangesNothingAndCarriesNoNames)
{
    frame({first, other}, 0);
    const uint64_t frameBefore = identity.frame;
    const auto lastFaces = identity.lastFaces;
    const std::size_t meshes = identity.meshes.size();
    capture->links[0].linked = 0;
    capture->links[1].linked = 0;
    ++capture->captureFrame;
    identity.update(*capture, commands);
    EXPECT_EQ(identity.frame, frameBefore);
    EXPECT_EQ(identity.lastFaces, lastFaces);
    EXPECT_EQ(identity.meshes.size(), meshes);
    EXPECT_EQ(identity.faces, 2u);
    for (const CaptureLink& link : capture->links) {
        EXPECT_EQ(link.face, 0u);
        EXPECT_EQ(link.mesh, 0u);
    }
}

TEST_F(MeshIdentityTest, TwinFacesBothCountAndUploadsNamedByContent)
{
    frame({first, first}, 0);
    frame({first, first}, 5);
    EXPECT_EQ(identity.faces, 2u);
    EXPECT_EQ(identity.facesDrawnBefore, 2u);
    ASSERT_EQ(identity.meshes.size(), 1u);
    EXPECT_EQ(identity.meshes[0].faces, 2u);

    // A texel upload id mixes in that upload's content hash; id 0 mixes nothing.
    const uint64_t untextured = capture->links[0].face;
    capture->uploads.resize(2);
    capture->uploads[1].hash = 0xABCDEF;
    for (uint32_t id : {0u, 1u}) {
        for (DrawCmd& cmd : commands)
            cmd.textureUpload = id;
        identity.update(*capture, commands);
        EXPECT_EQ(capture->links[0].face == untextured, id == 0) << id;
    }
}

} // namespace
} // namespace qv
