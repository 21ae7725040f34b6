#pragma once
// The layers a backend draws for a refresh that shows a film: the film picture over its
// rectangle and, on top, the parts of the game's own pixels kept over or around it.
#include "render/movie/movie_plan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

struct ScanOutPlane {
    uint32_t width = 0, height = 0;
    uint32_t bytesPerSample = 1;
    const void* data = nullptr;
    ptrdiff_t stride = 0;
};

// One layer: kinds 0, 0 the film picture, 1, 1 kept pixels; its rectangle in target pixels;
// then the film's colour constants (rows for red, green and blue, the luma size) or the kept
// pixels' texture box as fractions of their image, the image's size and the scale.
struct ScanOutLayer {
    uint8_t kind[2] = {0, 0};
    float x = 0, y = 0, width = 0, height = 0;
    float values[16] = {};
};

struct ScanOutPlan {
    bool shown = false;
    uint32_t displayWidth = 320, displayHeight = 240;
    int32_t displayRect[4] = {};
    int32_t displayRectAgain[4] = {};
    float scaleX = 1.0f, scaleY = 1.0f;
    bool newPicture = false;
    ScanOutPlane planes[3];
    const KeptPixels* overlay = nullptr;
    bool overlayChanged = false;
    std::vector<ScanOutLayer> layers;
    int32_t pictureRect[4] = {};
};

// What a backend keeps from refresh to refresh: the picture it shows (alive while it does)
// and the hash of the kept pixels it last uploaded.
struct ScanOutState {
    std::shared_ptr<const MoviePicture> held;
    uint64_t overlayHash = 0;
    ScanOutPlan plan;
};

// Turns the refresh's movie plan into the layers to draw at the offset in the target.
const ScanOutPlan& prepareScanOut(ScanOutState& state, const MoviePlan& movie, int32_t offsetX, int32_t offsetY);

} // namespace qv
