#pragma once
#include <cstddef>

namespace qv {

// The built-in splash picture: a 1672x941 PNG of 8-bit RGB, drawn by tools/splash_picture.cpp.
extern const unsigned char kSplashPicture[];
extern const size_t kSplashPictureSize;

} // namespace qv
