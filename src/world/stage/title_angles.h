#pragma once

// The angles from which the title built a rotation matrix with its own sine table and its
// own fixed-point products, found by search.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct SunRecord;

// The title's trigonometry: its sine table of n entries a turn (a power of two from 4096
// to 32768; anything else is not a table of the title's), made once and kept by its user.
struct TitleTrig {
    explicit TitleTrig(const SunRecord& record);

    bool usable() const { return !sine.empty(); }
    int32_t sinAt(int32_t k) const { return sine[size_t(k & (n - 1))]; }
    int32_t cosAt(int32_t k) const { return sine[size_t((k + n / 4) & (n - 1))]; }

    int32_t n = 0;
    int32_t shift = 0; // log2 n - 12
    std::vector<int32_t> sine;
};

// The matrix (row by row, 4096 for one) the title forms for the angles a, b and c, its
// products taken as the geometry unit takes them (a product shifted down by 12) and
// brought back to 4096 for one.
void titleRotation(const TitleTrig& trig, int32_t a, int32_t b, int32_t c, int16_t out[9]);

// Every first angle from which the title's rotation reproduces the target exactly, sorted,
// each once (those past half a turn as negative angles).
void titleAnglesFor(const TitleTrig& trig, const int16_t target[9], std::vector<int32_t>& angles);

} // namespace qv
