#pragma once
#include "console/vram.h"
#include "render/capture/scene_capture.h"
#include "render/pictures/replacement_image.h"
#include "render/pictures/replacement_store.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The picture an upload put into video memory, read back from its words: 15-bit words one
// pixel each, a 24-bit picture-decoder upload two pixels in three words. False when the
// upload no longer owns its first and last words, as the frame is then no longer whole.
[[nodiscard]] bool pictureOfUpload(const SceneCapture& capture, const Vram& vram, uint32_t uploadId,
                                   ReplacementImage& picture);

// Writes each picture-decoder upload finished since `nextUpload` into the store once per
// content, then moves `nextUpload` past them; gives a "[scene fN] ..." line per failure.
// A store still to be made is made (by `openStore`, when given) only once a picture is to go
// into it.
std::string writeMovieUploads(ReplacementStore& store, const SceneCapture& capture, const Vram& vram,
                              uint32_t& nextUpload, uint64_t frame,
                              const std::function<bool(std::string& error)>& openStore = {});

} // namespace qv
