#include <algorithm>

#include "base/fnv64.h"
#include "console/writer_mark.h"
#include "render/capture/scene_capture.h"

// CPU-to-VRAM uploads by content: one record per distinct picture, the VRAM words each
// one owns, uploads that continue the one before, and the movie frames they place.
namespace qv {

namespace {

uint32_t vramIndex(uint32_t x, uint32_t y)
{
    return (y & 0x1FF) * 1024 + (x & 0x3FF);
}

bool inRect(uint32_t x, uint32_t y, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height)
{
    return x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
}

} // namespace

uint64_t uploadKey(uint64_t hash, uint16_t width, uint16_t height)
{
    return fnv64Step(fnv64Step(hash, width), height);
}

bool CaptureUpload::covers(uint32_t px, uint32_t py) const
{
    if (inRect(px, py, x, y, width, height))
        return true;
    return std::any_of(places.begin(), places.end(),
                       [&](uint32_t p) { return inRect(px, py, p & 0xFFFF, p >> 16, width, height); });
}

CaptureUpload::Origin CaptureUpload::placeOf(uint32_t px, uint32_t py) const
{
    if (inRect(px, py, x, y, width, height))
        return {x, y};
    for (uint32_t p : places)
        if (inRect(px, py, p & 0xFFFF, p >> 16, width, height))
            return {uint16_t(p), uint16_t(p >> 16)};
    return {x, y};
}

bool SceneCapture::continuesUpload(const CaptureUpload& previous, uint16_t x, uint16_t y, uint16_t width,
                                   uint16_t height, uint64_t frame) const
{
    if (previous.frame != frame || previous.hash == 0)
        return false;
    const auto found = uploadIndex.find(uploadKey(previous.hash, previous.width, previous.height));
    if (found == uploadIndex.end() || found->second + 2 != uploads.size())
        return false;
    const bool below = x == previous.x && width == previous.width && y == previous.y + previous.height;
    const bool beside = y == previous.y && height == previous.height && x == previous.x + previous.width;
    return below || beside;
}

void SceneCapture::beginUpload(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    if (openUpload)
        endUpload();
    CaptureUpload entry;
    entry.x = uint16_t(x);
    entry.y = uint16_t(y);
    entry.width = uint16_t(width);
    entry.height = uint16_t(height);
    entry.frame = captureFrame;
    uploads.push_back(entry);
    openUpload = uint32_t(uploads.size() - 1);
    uploadHash = fnv64Start;
    uploadWords = 0;
    openDecode = 0;
    openRect[0] = entry.x;
    openRect[1] = entry.y;
    openRect[2] = entry.width;
    openRect[3] = entry.height;
    chained = openUpload > 1 &&
              continuesUpload(uploads[openUpload - 1], entry.x, entry.y, entry.width, entry.height, captureFrame);
    chainHash = chained ? uploads[openUpload - 1].hash : fnv64Start;
}

void SceneCapture::uploadWord(uint32_t word, uint32_t sourceAddress)
{
    if (!openUpload)
        return;
    uploadHash = fnv64Step(uploadHash, word);
    chainHash = fnv64Step(chainHash, word);
    if (uploadWords++ != 0)
        return;
    const uint32_t writer = sourceAddress ? lastWriter(sourceAddress) : 0;
    uint8_t source = sourceNone;
    if (writer == writerWord(WriterMark::cdrom))
        source = sourceCdrom;
    else if (writer == writerWord(WriterMark::mdec15))
        source = sourceMdec15;
    else if (writer == writerWord(WriterMark::mdec24))
        source = sourceMdec24;
    else if (writer != 0)
        source = sourceCpu;
    uploads[openUpload].source = source;
    if (source != sourceMdec15 && source != sourceMdec24)
        return;
    const uint32_t masked = sourceAddress & 0x1FFFFF;
    for (auto it = mdecOutputs.rbegin(); it != mdecOutputs.rend(); ++it) {
        if (it->start <= masked && masked < it->end) {
            openDecode = it->decodeId;
            break;
        }
    }
}

void SceneCapture::giveOwnedWords(uint32_t from, uint32_t to, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            uint32_t& owner = vramOwner[vramIndex(x + column, y + row)];
            if (owner == from)
                owner = to;
        }
    }
}

void SceneCapture::endUpload()
{
    if (!openUpload)
        return;
    const uint16_t x = openRect[0], y = openRect[1], width = openRect[2], height = openRect[3];
    if (openDecode) {
        for (auto it = decodes.rbegin(); it != decodes.rend(); ++it) {
            if (it->id != openDecode)
                continue;
            if (it->placed == 0) {
                it->x = x, it->y = y, it->width = width, it->height = height;
            } else {
                const uint32_t x0 = std::min<uint32_t>(it->x, x), y0 = std::min<uint32_t>(it->y, y);
                const uint32_t x1 = std::max<uint32_t>(it->x + it->width, x + width);
                const uint32_t y1 = std::max<uint32_t>(it->y + it->height, y + height);
                it->x = uint16_t(x0), it->y = uint16_t(y0);
                it->width = uint16_t(x1 - x0), it->height = uint16_t(y1 - y0);
            }
            it->placed += uint32_t(width) * height;
            it->frame = captureFrame;
            break;
        }
        openDecode = 0;
    }
    uint32_t id = openUpload;
    uploads[id].hash = uploadHash;
    uploads[id].words = uploadWords;
    if (chained && uploads[id - 1].source == uploads[id].source) {
        CaptureUpload& previous = uploads[id - 1];
        uploadIndex.erase(uploadKey(previous.hash, previous.width, previous.height));
        previous.hash = chainHash;
        previous.words += uploadWords;
        if (y == previous.y + previous.height && x == previous.x)
            previous.height = uint16_t(previous.height + height);
        else
            previous.width = uint16_t(previous.width + width);
        giveOwnedWords(id, id - 1, x, y, width, height);
        uploads.pop_back();
        --id;
        ++mergedUploads;
    }
    CaptureUpload& entry = uploads[id];
    const uint64_t key = uploadKey(entry.hash, entry.width, entry.height);
    const auto found = uploadIndex.find(key);
    if (found == uploadIndex.end() || found->second == id) {
        uploadIndex[key] = id;
        entry.uses = std::max<uint32_t>(entry.uses, 1);
    } else {
        CaptureUpload& first = uploads[found->second];
        ++first.uses;
        const uint32_t origin = uint32_t(entry.x) | uint32_t(entry.y) << 16;
        const bool own = entry.x == first.x && entry.y == first.y;
        if (!own && std::find(first.places.begin(), first.places.end(), origin) == first.places.end())
            first.places.push_back(origin);
        giveOwnedWords(id, found->second, entry.x, entry.y, entry.width, entry.height);
        uploads.pop_back();
    }
    openUpload = 0;
    chained = 0;
}

const char* uploadSourceName(uint8_t source)
{
    switch (source) {
    case sourceCpu: return "cpu";
    case sourceCdrom: return "cd";
    case sourceMdec15: return "mdec";
    case sourceMdec24: return "mdec24";
    default: return "?";
    }
}

} // namespace qv
