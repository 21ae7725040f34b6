#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The console palette a material's extras give: where its texture page and palette lay
// in video memory, the island it was cut from, and its words and indices.
struct ConsolePaletteRecord {
    bool read = false;
    uint16_t texturePage = 0;
    uint16_t clutX = 0, clutY = 0;
    uint16_t islandX0 = 0, islandY0 = 0, islandX1 = 0, islandY1 = 0;
    bool wrapU = false, wrapV = false;
    bool semiTransparent = false;
    std::vector<uint16_t> words;
    std::vector<uint8_t> indices;
};

// One read of a material's "console_palette" object into the caller's record and message.
class ConsolePaletteReader {
public:
    ConsolePaletteReader(std::string& message, ConsolePaletteRecord& palette) : message_(message), palette_(palette) {}

    // Gives up on the palette: the message becomes the text alone and the record is emptied.
    void fail(const char* message);

private:
    std::string& message_;
    ConsolePaletteRecord& palette_;
};

} // namespace qv
