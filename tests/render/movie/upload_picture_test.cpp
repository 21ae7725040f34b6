#include "render/movie/upload_picture.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Records an upload of the rectangle and gives it its words, as the capture does.
uint32_t placeUpload(SceneCapture& capture, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t source)
{
    CaptureUpload upload;
    upload.x = x;
    upload.y = y;
    upload.width = width;
    upload.height = height;
    upload.source = source;
    capture.uploads.push_back(upload);
    const uint32_t id = uint32_t(capture.uploads.size() - 1);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column)
            capture.vramOwner[Vram::index(x + column, y + row)] = id;
    return id;
}

TEST(UploadPictureTest, FifteenBitWordsWrapAtTheRightEdge)
{
    SceneCapture capture;
    Vram vram;
    const uint32_t id = placeUpload(capture, 1023, 7, 2, 2, sourceMdec15);
    vram.at(1023, 7) = 0x001F; // red
    vram.at(0, 7) = 0x03E0;    // green, past the wrap
    vram.at(1023, 8) = 0x7C00; // blue
    vram.at(0, 8) = 0x8000 | 1 | 2 << 5 | 3 << 10;
    ReplacementImage picture;
    ASSERT_TRUE(pictureOfUpload(capture, vram, id, picture));
    EXPECT_EQ(picture.width, 2u);
    EXPECT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFFF80000u, 0xFF00F800u, 0xFF0000F8u, 0xFF081018u}));
}

TEST(UploadPictureTest, TwentyFourBitWordsHoldTwoPixelsInThree)
{
    SceneCapture capture;
    Vram vram;
    const uint32_t id = placeUpload(capture, 100, 20, 6, 1, sourceMdec24);
    const uint16_t words[6] = {0x2211, 0x4433, 0x6655, 0x8877, 0xAA99, 0xCCBB};
    for (uint32_t i = 0; i < 6; ++i)
        vram.at(100 + i, 20) = words[i];
    ReplacementImage picture;
    ASSERT_TRUE(pictureOfUpload(capture, vram, id, picture));
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu}));

    const uint32_t wide = placeUpload(capture, 0, 100, 480, 2, sourceMdec24);
    ASSERT_TRUE(pictureOfUpload(capture, vram, wide, picture));
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.pixels.size(), 640u);
}

TEST(UploadPictureTest, PictureNoLongerWholeIsRefused)
{
    SceneCapture capture;
    Vram vram;
    const uint32_t first = placeUpload(capture, 0, 0, 16, 16, sourceMdec15);
    ReplacementImage picture;
    ASSERT_TRUE(pictureOfUpload(capture, vram, first, picture));
    placeUpload(capture, 15, 15, 4, 4, sourceCpu); // over its bottom-right word
    EXPECT_FALSE(pictureOfUpload(capture, vram, first, picture));
    const uint32_t second = placeUpload(capture, 40, 0, 8, 8, sourceMdec15);
    placeUpload(capture, 40, 0, 1, 1, sourceCpu); // over its top-left word
    EXPECT_FALSE(pictureOfUpload(capture, vram, second, picture));
    for (uint32_t id : {0u, 99u})
        EXPECT_FALSE(pictureOfUpload(capture, vram, id, picture)) << id;
}

TEST(UploadPictureTest, FilmUploadsWrittenOncePerContent)
{
    test::TempFolder folder("upload_picture_store");
    ReplacementStore store;
    std::string error;
    ASSERT_TRUE(openReplacementPack(store, folder / "store", true, &error)) << error;
    SceneCapture capture;
    Vram vram;
    const uint8_t sources[] = {sourceMdec15, sourceCpu, sourceMdec24, sourceMdec15};
    for (uint32_t i = 0; i < 4; ++i) {
        placeUpload(capture, uint16_t(i * 16), 0, 6, 4, sources[i]);
        capture.uploads.back().hash = 0xA0 + i;
    }
    capture.openUpload = 4; // still being written: left for the next call

    uint32_t next = 0;
    EXPECT_EQ(writeMovieUploads(store, capture, vram, next, 7), "");
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(store.videos.size(), 2u);
    EXPECT_TRUE(folder.exists("store/video_00000000000000a0.bmp"));
    EXPECT_TRUE(folder.exists("store/video_00000000000000a2.bmp"));
    EXPECT_FALSE(folder.exists("store/video_00000000000000a1.bmp"));

    // The same content placed again later is not written again; the finished upload is.
    capture.openUpload = 0;
    placeUpload(capture, 200, 0, 6, 4, sourceMdec15);
    capture.uploads.back().hash = 0xA0;
    EXPECT_EQ(writeMovieUploads(store, capture, vram, next, 8), "");
    EXPECT_EQ(next, 6u);
    EXPECT_EQ(store.videos.size(), 3u);

    // A store that cannot be written names each picture and goes on with the next.
    placeUpload(capture, 300, 0, 6, 4, sourceMdec15);
    capture.uploads.back().hash = 0xB0;
    placeUpload(capture, 400, 0, 6, 4, sourceMdec24);
    capture.uploads.back().hash = 0xB1;
    store.path = folder / "gone";
    EXPECT_EQ(writeMovieUploads(store, capture, vram, next, 9), "[scene f9] cannot write video_00000000000000b0.bmp\n"
                                                                "[scene f9] cannot write video_00000000000000b1.bmp\n");
    EXPECT_EQ(next, 8u);
}

} // namespace
} // namespace qv
