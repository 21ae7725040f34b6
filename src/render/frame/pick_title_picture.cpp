#include "render/frame/pick_title_picture.h"

#include "core/title_module.h"
#include "render/frame/hash_vram_rect.h"
#include "render/frame/title_picture_record.h"

namespace qv {

void pickTitlePicture(TitlePictureRecord& record, const Vram* vram, uint32_t displayX, uint32_t displayY,
                      uint32_t displayWidth, uint32_t displayHeight, bool colour24)
{
    record.forget();
    if (!vram || !record.title || !record.titleEnabled || !record.pictureFlags[0] || !record.pictureFlags[1])
        return;
    std::vector<VramRect> offered;
    record.title->titlePictureRects(offered, displayX, displayY);
    for (const VramRect& rect : offered) {
        const uint64_t hash = hashVramRect(vram, displayX, displayY, displayWidth, displayHeight, colour24, rect);
        record.candidates.push_back({rect, hash});
        if (record.hash != 0 || hash == 0 || !record.title->acceptsTitlePicture(hash))
            continue;
        record.hash = hash;
        record.rect = rect;
        ++record.choices;
        // In 24-bit mode the rectangle counts 24-bit pixels; its columns are turned into
        // the 16-bit words of video memory they cover.
        const int32_t x = rect.x;
        const int32_t width = rect.width;
        const int32_t x0 = colour24 ? x * 3 / 2 : x;
        const int32_t x1 = colour24 ? (width * 3 + x * 3 + 1) / 2 : x + width;
        record.displayRect = {int32_t(displayX) + x0, int32_t(displayY) + rect.y, int32_t(displayX) + x1,
                              int32_t(displayY) + rect.y + rect.height};
    }
}

} // namespace qv
