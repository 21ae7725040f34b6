#include "render/reports/batch_listing.h"

#include "console/gpu.h"
#include "render/frame/console_batch.h"
#include "render/frame/console_frame_backend.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class BatchListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.batches = &batches;
        frame.vertices = &vertices;
        frame.worldEnd = 2;
        frame.world[2] = 320;
        frame.world[3] = 240;
        frame.routes = "ps";
        frame.depth = true;

        ConsoleBatch prim; // a 3D triangle, tested and written
        prim.sequence = 1;
        prim.vertexCount = 3;
        prim.is3D = 1;
        prim.maskCheck = 1;
        prim.clearDepthBefore = 1;
        prim.clip[2] = 320;
        prim.clip[3] = 240;
        prim.texture = &texture;
        prim.textureOrigin[0] = 640;
        prim.textureOrigin[1] = 16;
        prim.byIdentity = 1;
        prim.feedbackSource.known = 1;
        prim.feedbackSource.x1 = 8;
        prim.feedbackSource.y1 = 4;
        batches.push_back(prim);

        ConsoleBatch copy; // a copy in video memory after the world
        copy.sequence = 3;
        copy.batchKind = BatchKind::upload;
        copy.drawKind = 5;
        copy.uploadFlag = VramWrite::copy;
        copy.uploadWords[0] = 512;
        copy.uploadWords[1] = 256;
        copy.pixelRect[0] = 10;
        copy.pixelRect[1] = 20;
        copy.pixelRect[2] = 30;
        copy.pixelRect[3] = 40;
        copy.maskSet = 1;
        batches.push_back(copy);

        ConsoleBatch sun; // an effect whose two vertices are listed, one projected
        sun.sequence = 2;
        sun.firstVertex = 0;
        sun.vertexCount = 2;
        sun.sunBatch = 1;
        sun.blend = 1;
        sun.drawKind = 9;
        batches.push_back(sun);
        vertices.resize(2);
        vertices[0].x = 1.5f;
        vertices[0].y = 2.25f;
        vertices[0].sz = 7.0f;
        vertices[1].x = 10.0f;
        vertices[1].y = -20.0f;
        vertices[1].z = 2.0f;
        vertices[1].h = 4.0f;
        vertices[1].cx = 160.0f;
        vertices[1].cy = 120.0f;
    }

    BackendTexture texture{256, 128, 2.0f};
    std::vector<ConsoleBatch> batches;
    std::vector<ConsoleVertex> vertices;
    BatchListing frame;
};

constexpr const char* kHeader =
    "  3 batches; the world ends after order 2; its rectangle 0,0..320,240; route: p picture, "
    "s the world's own target, o the picture's while the world is in its own (outside it), "
    "b both, . not drawn\n";

TEST_F(BatchListingTest, EachBatchGivesItsLineWithItsExtras)
{
    EXPECT_EQ(batchListing(frame, 0, 40),
              std::string(kHeader) +
                  "     0 order     1 prim    tri   count     3 blend 0 mask -+check 3d depth-clear depth tw clip "
                  "0,0..320,240 written 0,0..320,240 route p tex 256x128 at texel 640,16 (identity, 2x) feedback "
                  "from 0,0..8,4\n"
                  "     1 order     3 image   image count     0 blend 0 mask set depth - clip 0,0..0,0 written "
                  "10,20..40,60 route s (after the world) copy from 512,256\n"
                  "     2 order     2 prim    ?     count     2 blend 1 mask - depth - effect clip 0,0..0,0 written "
                  "0,0..0,0 route ? at 1.50,2.25 z7 180.00,80.00 z0\n");
}

TEST_F(BatchListingTest, TheRangeIsHeldToTheBatches)
{
    EXPECT_EQ(batchListing(frame, 1000000, 40), kHeader);
    const std::string two = batchListing(frame, 1, 1);
    EXPECT_EQ(two.find("     0 order"), std::string::npos) << two;
    EXPECT_NE(two.find("     1 order"), std::string::npos) << two;
    EXPECT_EQ(two.find("     2 order"), std::string::npos) << two;
    // A sun batch whose vertices the frame no longer holds lists none.
    vertices.clear();
    EXPECT_EQ(batchListing(frame, 2, 1).find(" at"), std::string::npos);
}

} // namespace
} // namespace qv
