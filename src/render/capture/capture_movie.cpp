#include "render/capture/scene_capture.h"

// The MDEC's decodes as movie frames: the RAM its output went to, and the VRAM box its
// uploads covered.
namespace qv {

namespace {

bool boxesOverlap(const MovieDecode& a, const MovieDecode& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool holds(const MovieDecode& d, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    return d.x <= x0 && d.y <= y0 && x1 < uint32_t(d.x) + d.width && y1 < uint32_t(d.y) + d.height;
}

} // namespace

bool SceneCapture::movieWord(uint32_t x, uint32_t y) const
{
    const uint32_t owner = vramOwner[(y & 0x1FF) * 1024 + (x & 0x3FF)];
    const uint8_t source = owner < uploads.size() ? uploads[owner].source : uint8_t(sourceNone);
    return source == sourceMdec15 || source == sourceMdec24;
}

void SceneCapture::recordMdecOutput(uint32_t address, uint32_t words, uint64_t decodeId, uint64_t fingerprint,
                                    uint32_t macroblocks, uint32_t depth)
{
    const uint32_t start = address & 0x1FFFFF;
    mdecOutputs.push_back({start, start + 4 * words, decodeId});
    if (mdecOutputs.size() > mdecOutputCap)
        mdecOutputs.pop_front();
    MovieDecode* decode = nullptr;
    for (auto it = decodes.rbegin(); it != decodes.rend() && !decode; ++it)
        if (it->id == decodeId)
            decode = &*it;
    if (!decode) {
        decodes.push_back(MovieDecode{});
        decodes.back().id = decodeId;
        if (decodes.size() > decodeCap)
            decodes.pop_front();
        decode = &decodes.back();
    }
    decode->fingerprint = fingerprint;
    decode->macroblocks = macroblocks;
    decode->depth = uint8_t(depth);
}

const MovieDecode* SceneCapture::findDecode(uint64_t decodeId) const
{
    for (auto it = decodes.rbegin(); it != decodes.rend(); ++it)
        if (it->id == decodeId)
            return &*it;
    return nullptr;
}

bool SceneCapture::isWholeMovieFrame(const MovieDecode& decode, int* reason) const
{
    const uint32_t expected = decode.depth == 2   ? decode.macroblocks * 384
                              : decode.depth == 3 ? decode.macroblocks * 256
                                                  : 0;
    int why = 0;
    if (decode.placed != uint32_t(decode.width) * decode.height || decode.placed != expected) {
        why = 3;
    } else {
        bool newer = false;
        for (const MovieDecode& other : decodes) {
            if (&other == &decode) {
                newer = true;
                continue;
            }
            if (newer && other.placed > 0 && boxesOverlap(other, decode)) {
                why = 4;
                break;
            }
        }
    }
    if (reason)
        *reason = why;
    return why == 0;
}

const MovieDecode* SceneCapture::movieFrameAt(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    if (movieState.mode != 0) {
        for (uint64_t id : movieState.watched) {
            const MovieDecode* d = findDecode(id);
            if (d && d->placed > 0 && holds(*d, x0, y0, x1, y1))
                return d;
        }
        return nullptr;
    }
    for (auto it = decodes.rbegin(); it != decodes.rend(); ++it) {
        if (it->placed == 0 || !holds(*it, x0, y0, x1, y1))
            continue;
        if (!isWholeMovieFrame(*it))
            return nullptr;
        for (uint32_t y = y0; y <= y1; ++y) {
            for (uint32_t x = x0; x <= x1; ++x) {
                if (!movieWord(x, y))
                    return nullptr;
            }
        }
        return &*it;
    }
    return nullptr;
}

const MovieDecode* SceneCapture::movieFrameIn(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t& state,
                                              uint32_t& count) const
{
    count = 0;
    for (auto it = decodes.rbegin(); it != decodes.rend(); ++it) {
        if (it->placed == 0)
            continue;
        const bool inside = it->x >= x && it->y >= y && uint64_t(it->x) + it->width <= uint64_t(x) + width &&
                            uint64_t(it->y) + it->height <= uint64_t(y) + height;
        if (!inside)
            continue;
        int reason = 0;
        if (!isWholeMovieFrame(*it, &reason)) {
            state = uint8_t(reason);
            return nullptr;
        }
        for (uint32_t row = it->y; row < uint32_t(it->y) + it->height; ++row) {
            for (uint32_t column = it->x; column < uint32_t(it->x) + it->width; ++column) {
                if (!movieWord(column, row))
                    ++count;
            }
        }
        state = count ? MovieDisplay::drawnOver : MovieDisplay::shown;
        return &*it;
    }
    state = MovieDisplay::noFrame;
    return nullptr;
}

void SceneCapture::movieOnDisplay(uint32_t x, uint32_t y, uint32_t width, uint32_t height, MovieDisplay& answer)
{
    answer = MovieDisplay{};
    answer.x = x;
    answer.y = y;
    answer.width = width;
    answer.height = height;
    if (movieState.mode == 1) {
        const MovieDisplay& recorded = movieState.recorded;
        if (recorded.x == x && recorded.y == y && recorded.width == width && recorded.height == height) {
            answer = recorded;
            return;
        }
        if (recorded.state == MovieDisplay::shown || recorded.state == MovieDisplay::drawnOver)
            ++movieState.mismatches;
        return;
    }
    if (movieState.mode != 0)
        return;
    const MovieDecode* decode = movieFrameIn(x, y, width, height, answer.state, answer.count);
    if (!decode)
        return;
    answer.decode = *decode;
    answer.mask.resize(std::size_t(width) * height);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            answer.mask[std::size_t(row) * width + column] = movieWord(x + column, y + row);
        }
    }
}

} // namespace qv
