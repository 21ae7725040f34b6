#pragma once

#include "model/model_asset.h"

#include <string>

namespace qv {

// One read of a material's "console_palette" object into the caller's palette and message.
class ConsolePaletteReader {
public:
    ConsolePaletteReader(std::string& message, ModelAsset::ConsolePalette& palette)
        : message_(message), palette_(palette)
    {}

    // Gives up on the palette: the message becomes the text alone and the palette is emptied,
    // so the material keeps its own colours.
    void fail(const char* message);

private:
    std::string& message_;
    ModelAsset::ConsolePalette& palette_;
};

} // namespace qv
