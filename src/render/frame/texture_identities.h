#pragma once

// The texture identity store: textures known by what a draw reads rather than where it
// lies, keyed by the content of the capture upload that holds the draw's texels, the
// palette they are read through and their depth. A replacement part's draw (the sun, the
// sky) is drawn with the picture its identity names. Those who know a picture for an
// identity add it; the frame builder looks draws up.

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

namespace qv {

class SceneCapture;
struct DrawCmd;

// What an identity names: its texture id and the picture source a backend makes a texture
// handle of.
struct TextureIdRecord {
    uint64_t textureId = 0;
    const void* picture = nullptr;
    bool refused = false; // the picture could not be used; the identity is known but names nothing
};

// Why a draw's identity found nothing.
enum class TextureIdMiss : uint8_t {
    untextured,
    throughWindow, // read through a texture window, so its texels are no whole upload
    noUpload,      // its texels lie in no single upload
    staleUpload,   // it names an upload the capture does not hold
    emptyStore,
    unknownTexels,  // no identity has the upload's content
    unknownPalette, // the content is known, read through another palette
    refused,
};
constexpr size_t textureIdMissCount = 8;

class TextureIdentities {
public:
    void add(uint64_t texels, uint64_t palette, uint8_t depth, const TextureIdRecord& record);
    void clear() { records.clear(); }
    size_t size() const { return records.size(); }
    // The record of the draw's identity, or null with the reason.
    const TextureIdRecord* find(const SceneCapture& capture, const DrawCmd& cmd, TextureIdMiss& why) const;

private:
    using Key = std::tuple<uint64_t, uint64_t, uint8_t>; // texels, palette, depth (4, 8 or 15)
    std::map<Key, TextureIdRecord> records;
};

} // namespace qv
