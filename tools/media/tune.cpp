#include "tune.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double pi = 3.14159265358979;
constexpr double fadeSeconds = 0.005;

// Equal-tempered pitch of the semitone n above A 220 Hz.
double semitone(int n)
{
    return 220.0 * std::pow(2.0, n / 12.0);
}

} // namespace

Tune titleTune()
{
    Tune tune;
    for (int n : {3, 7, 10, 15, 10, 7, 3, -2})
        tune.notes.push_back(semitone(n));
    return tune;
}

Tune raceTune()
{
    Tune tune;
    tune.noteSeconds = 0.125;
    for (int n : {12, 12, 19, 12, 15, 12, 10, 7})
        tune.notes.push_back(semitone(n));
    return tune;
}

std::vector<int16_t> renderTune(const Tune& tune, uint32_t rate, double seconds)
{
    const std::size_t total = std::size_t(seconds * rate);
    const std::size_t perNote = std::size_t(tune.noteSeconds * rate);
    const double fade = fadeSeconds * rate;
    std::vector<int16_t> out(total, 0);
    if (tune.notes.empty() || perNote == 0)
        return out;
    for (std::size_t i = 0; i < total; ++i) {
        const double pitch = tune.notes[(i / perNote) % tune.notes.size()];
        const double t = double(i % perNote);
        const double envelope = std::min({1.0, t / fade, (double(perNote) - t) / fade});
        out[i] = int16_t(std::lround(tune.amplitude * envelope * std::sin(2 * pi * pitch * t / rate)));
    }
    return out;
}

} // namespace qv
