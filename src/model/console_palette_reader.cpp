#include "model/console_palette_reader.h"

namespace qv {

void ConsolePaletteReader::fail(const char* message)
{
    message_ = message;
    palette_ = ModelAsset::ConsolePalette{};
}

} // namespace qv
