#pragma once

// The HUD sprites' shapes: each additive, subtractive or quarter-additive sprite the title
// counts among its sun's draws is analysed once by its texels' content, and every draw gets
// the analysis or the reason it has none.

#include "render/pictures/sprite_profile.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qv {

class Vram;
struct DrawCmd;

class SpriteShapes {
public:
    // Why a draw has no shape: drawn without an additive kind of blend, through a texture
    // window, or reading no texels. Otherwise the analysis's own reason.
    static constexpr uint8_t kNotAdditive = 4;
    static constexpr uint8_t kTextureWindow = 3;
    static constexpr uint8_t kNoTexels = 6;
    static constexpr uint8_t kNotNotedPlain = 1;
    static constexpr uint8_t kNotNotedTextured = 2;

    struct Answer {
        const SpriteProfile* shape = nullptr; // the analysis, when it succeeded
        uint8_t status = 0;
    };

    // Analyses the draw's texels, read through its palette, once a content.
    void note(const Vram& vram, const DrawCmd& cmd, const uint16_t* palette);
    // The answer for a draw by its serial number in the frame, or null when none was noted.
    const Answer* answerFor(uint32_t sequence) const;
    // The draw's answer; a draw never noted has no shape and kNotNotedTextured or
    // kNotNotedPlain.
    Answer find(const DrawCmd& cmd) const;

    // The sprites analysed this run, one a content, in no order.
    std::vector<const SpriteProfile*> analysed() const;

    uint64_t texelsAnalysed = 0;
    // The largest sprite analysed, by its texels.
    uint32_t largestWidth = 0;
    uint32_t largestHeight = 0;

private:
    std::unordered_map<uint64_t, std::unique_ptr<SpriteProfile>> shapes_; // by content key
    std::unordered_map<uint32_t, Answer> answers_;                        // by draw serial number
};

} // namespace qv
