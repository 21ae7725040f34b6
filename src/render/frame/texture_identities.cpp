#include "render/frame/texture_identities.h"

#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

uint8_t bitsOf(uint8_t depth)
{
    return depth == 1 ? 4 : depth == 2 ? 8 : 15;
}

} // namespace

void TextureIdentities::add(uint64_t texels, uint64_t palette, uint8_t depth, const TextureIdRecord& record)
{
    records[Key{texels, palette, depth}] = record;
}

const TextureIdRecord* TextureIdentities::find(const SceneCapture& capture, const DrawCmd& cmd,
                                               TextureIdMiss& why) const
{
    if (cmd.depth == 0) {
        why = TextureIdMiss::untextured;
        return nullptr;
    }
    if (cmd.textureWindow & 0x3FF) {
        why = TextureIdMiss::throughWindow;
        return nullptr;
    }
    if (cmd.textureUpload == 0) {
        why = TextureIdMiss::noUpload;
        return nullptr;
    }
    if (cmd.textureUpload >= capture.uploads.size()) {
        why = TextureIdMiss::staleUpload;
        return nullptr;
    }
    if (records.empty()) {
        why = TextureIdMiss::emptyStore;
        return nullptr;
    }
    const uint64_t texels = capture.uploads[cmd.textureUpload].hash;
    // A 15-bit texture reads no palette.
    const uint64_t palette = cmd.depth == 3 ? 0 : cmd.paletteHash;
    const uint8_t depth = bitsOf(cmd.depth);
    const auto found = records.find(Key{texels, palette, depth});
    if (found == records.end()) {
        const auto first = records.lower_bound(Key{texels, 0, 0});
        const bool known = first != records.end() && std::get<0>(first->first) == texels;
        why = known ? TextureIdMiss::unknownPalette : TextureIdMiss::unknownTexels;
        return nullptr;
    }
    if (found->second.refused) {
        why = TextureIdMiss::refused;
        return nullptr;
    }
    return &found->second;
}

} // namespace qv
