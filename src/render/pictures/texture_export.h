#pragma once
#include "render/pictures/console_texels.h"
#include "render/pictures/replacement_store.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// A texture export armed by `renderer info textures export DIR [FRAMES]`: for the next
// frames drawn, each console texture the frame samples is written into a store at DIR.
struct TextureExport {
    ReplacementStore store;
    // Textures grabbed while the frame was captured, for keys the store does not hold yet.
    std::map<ReplacementKey, TextureImage> captured;
    uint32_t framesLeft = 0; // 0: idle
    uint64_t written = 0;
    std::string firstFailure;

    bool running() const { return framesLeft > 0; }
    // What the export is doing, for the report: empty while none was armed.
    std::string state() const;
    // Whether the frame's scene hook should grab the texels of this key.
    bool wants(const ReplacementKey& key) const;
};

// The words of `renderer info textures export DIR [FRAMES]`: the folder and the frame count,
// or the usage line that refuses them.
struct ExportWords {
    std::string folder;
    uint32_t frames = 1;
    std::string refusal;
};

// No value unless the first word is "export".
std::optional<ExportWords> readExportWords(const std::string& arguments);

// Takes the words after "textures": no value unless the first word is "export"; otherwise
// opens the store, arms the export and answers with one line.
std::optional<std::string> textureExportCommand(TextureExport& exporter, const std::string& arguments);

// Once a taken frame while the export runs, with the keys of the textures its visible,
// textured items show: writes each the store lacks and the capture grabbed, made opaque over
// colours bled into its transparent texels, into the store; then lets the grabbed textures
// go and counts the frame off. A frame that shows none keeps the request.
void dumpFrameTextures(TextureExport& exporter, const std::set<ReplacementKey>& shown);

// Writes the texel bytes whole to folder/name.bin and gives the report's listing line; the
// sizes are only printed.
std::string exportTextureFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& texels,
                              uint32_t width, uint32_t height, uint32_t bytesPerTexel);

} // namespace qv
