#pragma once

#include <cstdint>
#include <vector>

#include "movie_file.h"

namespace qv {

// The demo's intro movie as the disc holds it: the picture decoder's set-up and each frame's
// run-length halfwords, with the pictures' size, the quantisation scale and the rate the title
// shows its frames at (one every four vertical blanks).
struct IntroMovie {
    std::vector<uint32_t> setupWords;
    std::vector<MovieFrame> frames;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t scale = 0;
    uint32_t framesPerSecond = 0;
};

IntroMovie introMovie();

} // namespace qv
