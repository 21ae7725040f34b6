#pragma once

#include <cstdint>

#include "movie_encoder.h"

namespace qv {

// Frame n of the intro movie: a sky shading from blue to orange, a grey road with white
// stripes running towards the viewer, and a red car block crossing the picture as n grows.
MoviePicture introPicture(uint32_t frame, uint32_t frames, uint32_t width, uint32_t height);

} // namespace qv
