#include "render/present/scale_fit.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

namespace {

// The frame time a scale is expected to take from the one measured at another: the drawing
// grows with the pixels, the square of the scale (an estimate on the high side, as part of
// a frame does not grow).
double expectedMs(double measuredMs, uint32_t from, uint32_t to)
{
    const double ratio = double(to) / double(from);
    return measuredMs * ratio * ratio;
}

} // namespace

uint32_t ScaleFit::scaleFor(uint32_t asked, bool leftToWindow)
{
    asked = std::max(asked, 1u);
    if (!leftToWindow) {
        fitting_ = false;
        return asked;
    }
    if (!fitting_) {
        fitting_ = true;
        settled_ = false;
        current_ = 1;
        frames_.clear();
        skip_ = kSettleFrames;
        note_ = strprintf("internal scale 1x to start, the window's being %ux: the frame time measured there "
                          "decides a larger one",
                          asked);
    }
    if (asked != ceiling_) {
        ceiling_ = asked;
        if (current_ > ceiling_)
            moveTo(ceiling_);
        else if (current_ < ceiling_ && !settled_)
            frames_.clear();
    }
    return current_;
}

void ScaleFit::measured(double frameMs)
{
    if (!fitting_)
        return;
    if (skip_ > 0) {
        --skip_;
        return;
    }
    frames_.push_back(frameMs);
    if (frames_.size() < kMeasuredFrames)
        return;
    std::vector<double> sorted = frames_;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    frames_.clear();
    choose(sorted[sorted.size() / 2]);
}

void ScaleFit::choose(double medianMs)
{
    const uint32_t from = current_;
    if (medianMs > kBudgetMs && from > 1) {
        uint32_t to = from - 1;
        while (to > 1 && expectedMs(medianMs, from, to) > kBudgetMs)
            --to;
        settled_ = true;
        moveTo(to);
        note_ = strprintf("internal scale %ux: a frame took %.1f ms at %ux, over the %.1f ms a picture may take of a "
                          "game frame at 60 a second; %ux is expected to take %.1f ms",
                          to, medianMs, from, kBudgetMs, to, expectedMs(medianMs, from, to));
        return;
    }
    if (settled_ || from >= ceiling_)
        return;
    const double next = expectedMs(medianMs, from, from + 1);
    if (next > kBudgetMs) {
        settled_ = true;
        note_ = strprintf("internal scale %ux kept: a frame takes %.1f ms, and %ux is expected to take %.1f ms, over "
                          "the %.1f ms a picture may take of a game frame at 60 a second",
                          from, medianMs, from + 1, next, kBudgetMs);
        return;
    }
    moveTo(from + 1);
    note_ = strprintf("internal scale %ux tried: a frame took %.1f ms at %ux, and %ux is expected to take %.1f ms, "
                      "inside the %.1f ms a picture may take of a game frame at 60 a second",
                      from + 1, medianMs, from, from + 1, next, kBudgetMs);
}

void ScaleFit::moveTo(uint32_t scale)
{
    current_ = std::max(scale, 1u);
    frames_.clear();
    skip_ = kSettleFrames;
}

std::string ScaleFit::takeNote()
{
    std::string note;
    note.swap(note_);
    return note;
}

} // namespace qv
