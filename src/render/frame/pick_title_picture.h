#pragma once

#include <cstdint>

namespace qv {

class Vram;
struct TitlePictureRecord;

// Forgets the last pick, then hashes each rectangle the title offers for the display and
// keeps the first the title accepts whose hash is not 0.
void pickTitlePicture(TitlePictureRecord& record, const Vram* vram, uint32_t displayX, uint32_t displayY,
                      uint32_t displayWidth, uint32_t displayHeight, bool colour24);

} // namespace qv
