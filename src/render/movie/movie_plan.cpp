#include "base/fnv64.h"
#include "console/vram.h"
#include "render/capture/scene_capture.h"
#include "render/movie/movie_packs.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

int32_t near(double x)
{
    return int32_t(std::lround(x));
}

// The words a decode must place to be a whole picture; 0 for a depth the walk passes over.
uint64_t wholeWords(const MovieDecode& decode)
{
    return decode.depth == 2   ? uint64_t(decode.macroblocks) * 384
           : decode.depth == 3 ? uint64_t(decode.macroblocks) * 256
                               : 0;
}

// The bounding box of one class of kept pixels.
struct Bounds {
    uint32_t x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0;
    bool empty() const { return x0 == ~0u; }
    void add(uint32_t x, uint32_t y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
};

} // namespace

MoviePlan MoviePacks::planDisplay(int width, int height)
{
    MoviePlan plan;
    const SceneCapture* capture = display.capture;
    if (!options || !options->modernMovies || !drawsMovies || !capture || display.width == 0 || display.height == 0) {
        noteIdle();
        return plan;
    }
    if (capture->movieState.mode == 2) {
        ++replayWithoutMovies;
        noteIdle();
        return plan;
    }
    if (!refresh())
        return plan;

    // Keep the decoder working towards the films the console decodes, before one shows.
    const std::deque<MovieDecode>& decodes = capture->decodes;
    if (!decodes.empty() && decodes.back().id < lastWalked_)
        lastWalked_ = 0;
    for (size_t i = 0; i < decodes.size(); ++i) {
        const MovieDecode& decode = decodes[i];
        if (decode.id <= lastWalked_)
            continue;
        if (decode.placed == 0 || decode.placed < wholeWords(decode)) {
            if (i + 1 == decodes.size())
                break;
            lastWalked_ = decode.id;
            continue;
        }
        int pack = -1;
        uint32_t frame = 0;
        if (frameFor(decode.id, decode.fingerprint, pack, frame))
            decoder.want(pack, int(frame));
        lastWalked_ = decode.id;
    }

    const uint32_t areaWidth = display.colour24 ? display.width * 3 / 2 : display.width;
    recognition = MovieRecognition{};
    if (display.recognise)
        display.recognise(display.x, display.y, areaWidth, display.height, recognition);
    if (recognition.state >= 2) {
        if (recognition.state == 3 || recognition.state == 4)
            ++vsyncsNotWhole;
        noteIdle();
        return plan;
    }
    noteShown();
    const uint32_t boxWidth = display.colour24 ? recognition.boxWidth * 2u / 3u : recognition.boxWidth;
    const uint32_t boxHeight = recognition.boxHeight;
    if (display.width * 0.75 > boxWidth && display.height * 0.75 > boxHeight) {
        ++vsyncsSmallPart;
        return plan;
    }
    if (recognition.drawnOver > recognition.boxWidth * double(boxHeight) * 0.25) {
        ++vsyncsDrawnOver;
        lastDrawnOverCaptureFrame = capture->captureFrame;
        return plan;
    }
    int pack = -1;
    uint32_t frame = 0;
    if (!frameFor(recognition.decodeId, recognition.fingerprint, pack, frame)) {
        if (recognition.decodeId != lastInNoPack_) {
            ++framesInNoPack;
            lastInNoPack_ = recognition.decodeId;
        }
        return plan;
    }
    decoder.want(pack, int(frame));
    plan.picture = decoder.picture(pack, int(frame));
    const bool newDecode = recognition.decodeId != lastOnDisplay_;
    lastOnDisplay_ = recognition.decodeId;
    if (!plan.picture) {
        ++vsyncsLate;
        if (newDecode) {
            ++framesLate;
            lastLatePack = pack;
            lastLateFrame = frame;
            lastLateCaptureFrame = capture->captureFrame;
        }
        return plan;
    }
    ++vsyncsShown;
    if (newDecode)
        ++framesShown;
    lastShownPack = pack;
    lastShownFrame = frame;
    plan.pack = pack;
    plan.frame = frame;

    const MoviePack& film = list.packs[size_t(pack)];
    if (film.width > 0 && film.height > 0 && width > 0 && height > 0) {
        const double s = std::min(double(height) / film.height, double(width) / film.width);
        plan.width = std::min(near(film.width * s), width);
        plan.height = std::min(near(film.height * s), height);
        plan.x = (width - plan.width) / 2;
        plan.y = (height - plan.height) / 2;
    }
    plan.matrix = movieColourMatrix(film, *plan.picture);
    placeConsoleDisplay(plan, height);
    if (keepOwnPixels(plan, width, height)) {
        plan.kept = &kept;
        ++vsyncsWithOwnPixels;
    }
    hudPixels = kept.hudCovered;
    if (kept.hudCovered > 0)
        ++hudVsyncs;
    keptRegionCount = std::min<uint32_t>(kept.regionCount, 5);
    keptDisplayWidth = display.width;
    keptDisplayHeight = display.height;
    for (uint32_t i = 0; i < keptRegionCount; ++i) {
        const KeptRegion& r = kept.regions[i];
        keptRegions[i] = {r.x0, r.y0, r.x1, r.y1, r.x, r.y, r.w, r.h};
    }
    return plan;
}

void MoviePacks::placeConsoleDisplay(MoviePlan& plan, int targetHeight) const
{
    int32_t rx = int32_t(recognition.boxX) - int32_t(recognition.x);
    int32_t rw = recognition.boxWidth;
    if (display.colour24) {
        rx = 2 * rx / 3;
        rw = 2 * rw / 3;
    }
    plan.displayWidth = display.width;
    plan.displayHeight = display.height;
    plan.displayTargetWidth = plan.displayTargetHeight = 0;
    if (rw == 0 || recognition.boxHeight == 0 || plan.width <= 0 || plan.height <= 0)
        return;
    const double sx = double(plan.width) / rw;
    const double sy = double(plan.height) / recognition.boxHeight;
    const int32_t rel = int32_t(recognition.boxY) - int32_t(recognition.y);
    plan.displayX = plan.x - near(rx * sx);
    plan.displayY = plan.y - near(rel * sy);
    plan.displayTargetWidth = near(display.width * sx);
    plan.displayTargetHeight = near(display.height * sy);
    const int32_t h = int32_t(display.height);
    if (rel + recognition.boxHeight < h) {
        const int32_t bottom = plan.y + near(recognition.boxHeight * sy);
        const int32_t rest = near((h - rel - recognition.boxHeight) * sy);
        if (bottom + rest > targetHeight)
            plan.displayY -= std::min(bottom + rest - targetHeight, bottom);
    }
}

bool MoviePacks::keepOwnPixels(MoviePlan& plan, int targetWidth, int targetHeight)
{
    const uint32_t w = display.width, h = display.height;
    const bool c24 = display.colour24;
    const MovieRecognition& rec = recognition;
    const uint32_t areaWidth = c24 ? w * 3 / 2 : w;
    if (!display.vram || rec.state > 1 || rec.flags.size() != size_t(rec.width) * rec.height || rec.height != h ||
        rec.width != areaWidth) {
        kept.hudCovered = 0;
        return false;
    }
    const WordRect sub = display.subtitles.value_or(WordRect{});
    uint64_t hash = fnv64Start;
    for (uint64_t word :
         {uint64_t(display.capture ? display.capture->captureFrame : 0), rec.decodeId, uint64_t(rec.x), uint64_t(rec.y),
          uint64_t(w), uint64_t(h), uint64_t(c24), uint64_t(int64_t(plan.x)), uint64_t(int64_t(plan.y)),
          uint64_t(int64_t(plan.width)), uint64_t(int64_t(plan.height)), uint64_t(int64_t(targetWidth)),
          uint64_t(int64_t(targetHeight)), uint64_t(sub.x), uint64_t(sub.y), uint64_t(sub.width), uint64_t(sub.height)})
        hash = fnv64Step(hash, word);
    if (hash == kept.inputHash)
        return kept.regionCount > 0;
    kept.inputHash = hash;
    kept.regionCount = 0;
    kept.hudCovered = 0;
    if (w == 0 || h == 0 || w > 1024 || h > 512)
        return false;
    kept.width = w;
    kept.height = h;
    kept.image.assign(size_t(w) * h, 0);
    const uint32_t left = c24 ? (rec.boxX - rec.x) * 2 / 3 : rec.boxX - rec.x;
    const uint32_t top = rec.boxY - rec.y;
    const uint32_t right = left + (c24 ? rec.boxWidth * 2u / 3u : rec.boxWidth);
    const uint32_t bottom = top + rec.boxHeight;
    const Vram& vram = *display.vram;
    auto inSubtitles = [&](uint32_t word, uint32_t row) {
        return display.subtitles && word >= sub.x && word < sub.x + sub.width && row >= sub.y &&
               row < sub.y + sub.height;
    };
    Bounds inside, above, below, leftOf, rightOf;
    for (uint32_t i = 0; i < h; ++i) {
        const uint32_t row = (rec.y + i) & 511;
        for (uint32_t j = 0; j < w; ++j) {
            uint32_t r, g, b;
            bool film;
            bool subtitled;
            if (!c24) {
                const uint16_t c = vram.at((rec.x + j) & 1023, row);
                auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
                r = widen(c & 31);
                g = widen(c >> 5 & 31);
                b = widen(c >> 10 & 31);
                film = rec.flags[size_t(i) * rec.width + j] == 1;
                subtitled = inSubtitles(rec.x + j, rec.y + i);
            } else {
                auto byteAt = [&](uint32_t n) {
                    const uint16_t word = vram.at((rec.x + n / 2) & 1023, row);
                    return uint32_t(n & 1 ? word >> 8 : word & 0xFF);
                };
                r = byteAt(3 * j);
                g = byteAt(3 * j + 1);
                b = byteAt(3 * j + 2);
                const uint32_t firstWord = 3 * j / 2, lastWord = (3 * j + 2) / 2;
                film = rec.flags[size_t(i) * rec.width + firstWord] == 1 &&
                       rec.flags[size_t(i) * rec.width + lastWord] == 1;
                subtitled = inSubtitles(rec.x + firstWord, rec.y + i) || inSubtitles(rec.x + lastWord, rec.y + i);
            }
            if (subtitled) {
                if (!film && (r | g | b) != 0)
                    ++kept.hudCovered;
                continue;
            }
            if (film)
                continue;
            const bool inBox = j >= left && j < right && i >= top && i < bottom;
            const uint32_t alpha = inBox ? 255 : std::min(4 * std::max({r, g, b}), 255u);
            if (alpha == 0)
                continue;
            kept.image[size_t(i) * w + j] = alpha << 24 | (r * alpha / 255) << 16 | (g * alpha / 255) << 8 |
                                            b * alpha / 255;
            Bounds& bounds = inBox ? inside : i < top ? above : i >= bottom ? below : j < left ? leftOf : rightOf;
            bounds.add(j, i);
        }
    }
    if (inside.empty() && above.empty() && below.empty() && leftOf.empty() && rightOf.empty())
        return false;
    uint64_t imageHash = fnv64Start;
    for (uint32_t word : kept.image)
        imageHash = fnv64Step(imageHash, word);
    kept.imageHash = imageHash == 0 ? 1 : imageHash;
    const double sx = double(plan.width) / std::max<uint32_t>(right - left, 1);
    const double sy = double(plan.height) / std::max<uint32_t>(bottom - top, 1);
    auto mapped = [&](uint32_t a, uint32_t b0, uint32_t c, uint32_t d) {
        KeptRegion region{a,
                          b0,
                          c,
                          d,
                          plan.x + near((double(a) - left) * sx),
                          plan.y + near((double(b0) - top) * sy),
                          near((double(c) - a) * sx),
                          near((double(d) - b0) * sy)};
        return region;
    };
    auto add = [&](const KeptRegion& region) { kept.regions[kept.regionCount++] = region; };
    if (!inside.empty())
        add(mapped(left, top, right, bottom));
    for (const Bounds* strip : {&below, &above}) {
        if (strip->empty())
            continue;
        const KeptRegion whole = strip == &below ? mapped(0, bottom, w, h) : mapped(0, 0, w, top);
        const int32_t y = whole.y + whole.h > targetHeight ? targetHeight - whole.h : whole.y;
        KeptRegion region = mapped(strip->x0, strip->y0, strip->x1, strip->y1);
        region.y += std::max(y, 0) - whole.y;
        if (region.x + region.w > targetWidth)
            region.x = targetWidth - region.w;
        region.x = std::max(region.x, 0);
        add(region);
    }
    for (const Bounds* strip : {&leftOf, &rightOf}) {
        if (strip->empty())
            continue;
        const bool isLeft = strip == &leftOf;
        const int32_t x = plan.x + near(isLeft ? -double(left) * sx : double(right - left) * sx);
        const int32_t l = near(isLeft ? left * sx : (double(w) - right) * sx);
        const int32_t moved = x + l > targetWidth ? targetWidth - l : x;
        KeptRegion region = mapped(strip->x0, strip->y0, strip->x1, strip->y1);
        region.x += std::max(moved, 0) - x;
        add(region);
    }
    return kept.regionCount > 0;
}

} // namespace qv
