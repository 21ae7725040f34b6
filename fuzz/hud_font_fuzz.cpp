// HUD font files, and the measuring and outlining of a text in the font read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hud_canvas.h"
#include "core/hud_font.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("hud_font.txt", data, size);
    qv::HudFont font;
    std::string reason;
    if (!font.load(path, reason))
        return 0;
    const qv::HudTextStyle style{7.0f, 0.1f, 0.2f, 1.0f};
    (void)qv::measure(font, "1'23\"456 RANK?\xC3\xA9", style);
    (void)qv::digitCells(font, "0'00\"000", style);
    (void)qv::fitDigits(font, 12.0f, 7.0f, 8.0f);
    qv::HudCanvas canvas(320.0f, 2.0f, 0.0f, 0.0f, 1.0f);
    qv::outlineText(font, "0123456789:+-RANK", style, {10.0f, 20.0f}, 0.1f, canvas, 0xFFFFFF, 1.0f, true);
    return 0;
}
