#pragma once
// What the display plan of a refresh reads and gives: the recognition of the console's
// display area, the game's own pixels kept over a film, and the plan itself.
#include "render/movie/movie_picture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// Which picture-decoder frame is on the console's display area, as the capture's recogniser
// tells it: area in video-memory words (1.5 a pixel on a 24-bit display); state 0 or 1 a
// whole film frame on display, 2 none, 3 or 4 a frame that is not whole; the decode and its
// box in words; the box's words drawn over since; one flag a word of the area, 1 where the
// word came from the picture decoder.
struct MovieRecognition {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    uint8_t state = 2;
    uint64_t decodeId = 0;
    uint64_t fingerprint = 0;
    uint16_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    uint32_t drawnOver = 0;
    std::vector<uint8_t> flags;
};

// One part of the kept pixels drawn over the film: its display box (x0, y0, x1, y1) and where
// it lands in the target.
struct KeptRegion {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The game's own pixels around or over the film, premultiplied (alpha in the top byte).
struct KeptPixels {
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    uint64_t imageHash = 0;
    KeptRegion regions[5];
    uint32_t regionCount = 0;
    uint64_t inputHash = 0;
    uint32_t hudCovered = 0;
};

// The film picture of a refresh and where it goes in the target, with the console's
// display placed around it.
struct MoviePlan {
    std::shared_ptr<const MoviePicture> picture;
    int32_t pack = -1;
    uint32_t frame = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    YuvMatrix matrix;
    uint32_t displayWidth = 0, displayHeight = 0;
    int32_t displayX = 0, displayY = 0, displayTargetWidth = 0, displayTargetHeight = 0;
    const KeptPixels* kept = nullptr;
};

// A rectangle of video-memory words (the HUD's subtitles).
struct WordRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

} // namespace qv
