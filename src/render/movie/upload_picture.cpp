#include "render/movie/upload_picture.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

namespace {

uint32_t opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

} // namespace

bool pictureOfUpload(const SceneCapture& capture, const Vram& vram, uint32_t uploadId, ReplacementImage& picture)
{
    if (uploadId == 0 || uploadId >= capture.uploads.size())
        return false;
    const CaptureUpload& upload = capture.uploads[uploadId];
    if (upload.width == 0 || upload.height == 0)
        return false;
    const uint32_t lastX = upload.x + upload.width - 1u;
    const uint32_t lastY = upload.y + upload.height - 1u;
    if (capture.vramOwner[Vram::index(upload.x, upload.y)] != uploadId ||
        capture.vramOwner[Vram::index(lastX, lastY)] != uploadId)
        return false;
    const bool wide = upload.source == sourceMdec24;
    picture.width = wide ? 2u * upload.width / 3u : upload.width;
    picture.height = upload.height;
    picture.pixels.assign(size_t(picture.width) * picture.height, 0);
    for (uint32_t row = 0; row < picture.height; ++row) {
        const uint32_t y = upload.y + row;
        uint32_t* out = &picture.pixels[size_t(row) * picture.width];
        for (uint32_t j = 0; j < picture.width; ++j) {
            if (!wide) {
                const uint32_t word = vram.at(upload.x + j, y);
                out[j] = opaque((word & 31) << 3, (word >> 5 & 31) << 3, (word >> 10 & 31) << 3);
                continue;
            }
            const uint32_t x = upload.x + 3u * j / 2u;
            const uint32_t o = vram.at(x, y);
            const uint32_t t = vram.at(x + 1, y);
            out[j] = j % 2 == 0 ? opaque(o & 0xFF, o >> 8, t & 0xFF) : opaque(o >> 8, t & 0xFF, t >> 8);
        }
    }
    return true;
}

std::string writeMovieUploads(ReplacementStore& store, const SceneCapture& capture, const Vram& vram,
                              uint32_t& nextUpload, uint64_t frame,
                              const std::function<bool(std::string& error)>& openStore)
{
    uint32_t end = uint32_t(capture.uploads.size());
    if (capture.openUpload != 0 && capture.openUpload + 1 == end)
        --end;
    std::string lines;
    for (uint32_t id = std::max<uint32_t>(nextUpload, 1); id < end; ++id) {
        const CaptureUpload& upload = capture.uploads[id];
        if (upload.source != sourceMdec15 && upload.source != sourceMdec24)
            continue;
        if (store.videos.count(upload.hash) != 0)
            continue;
        ReplacementImage picture;
        if (!pictureOfUpload(capture, vram, id, picture))
            continue;
        std::string error;
        if (openStore && store.path.empty() && !openStore(error)) {
            lines += strprintf("[scene f%llu] %s\n", (unsigned long long)frame, error.c_str());
            break;
        }
        if (!store.writeMovieFrame(upload.hash, picture, &error) && !error.empty())
            lines += strprintf("[scene f%llu] %s\n", (unsigned long long)frame, error.c_str());
    }
    nextUpload = std::max(nextUpload, end);
    return lines;
}

} // namespace qv
