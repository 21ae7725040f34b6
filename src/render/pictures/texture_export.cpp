#include "render/pictures/texture_export.h"

#include "world/terrain/tile_ground.h"

#include "base/format_text.h"
#include "base/text_utils.h"
#include "render/image/dump_files.h"

namespace qv {

namespace {

constexpr const char* kUsage = "renderer info textures export DIR [FRAMES]\n";
constexpr size_t kLongestReply = 599;
constexpr size_t kLongestListing = 199;
constexpr size_t kMostDigits = 6;

bool allDigits(const std::string& word)
{
    if (word.empty())
        return false;
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The dumps' own FNV-1a start value, kept as the reports have always printed it.
uint64_t dumpHash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0x14650FB0739D0383ull;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3ull;
    return hash;
}

} // namespace

bool TextureExport::wants(const ReplacementKey& key) const
{
    return running() && captured.count(key) == 0 && store.textures.count(key) == 0;
}

std::optional<ExportWords> readExportWords(const std::string& arguments)
{
    std::vector<std::string> words = splitWords(arguments.c_str());
    if (words.empty() || words[0] != "export")
        return std::nullopt;
    ExportWords read;
    if (words.size() >= 3 && allDigits(words.back())) {
        const std::string& last = words.back();
        const unsigned long value = last.size() <= kMostDigits ? std::stoul(last) : 0;
        if (value == 0) {
            read.refusal = "renderer info textures export DIR [FRAMES]: FRAMES is 1 to 999999\n";
            return read;
        }
        read.frames = uint32_t(value);
        words.pop_back();
    }
    if (words.size() < 2) {
        read.refusal = kUsage;
        return read;
    }
    read.folder = words[1];
    for (size_t i = 2; i < words.size(); ++i)
        read.folder += " " + words[i];
    return read;
}

std::optional<std::string> textureExportCommand(TextureExport& exporter, const std::string& arguments)
{
    const std::optional<ExportWords> words = readExportWords(arguments);
    if (!words)
        return std::nullopt;
    if (!words->refusal.empty())
        return words->refusal;
    const std::string& folder = words->folder;
    const uint32_t frames = words->frames;
    if (exporter.store.path != folder) {
        std::string reason;
        if (!openReplacementPack(exporter.store, folder, true, &reason)) {
            // The store that was open is closed now: an export still running would have
            // nowhere to write.
            exporter.framesLeft = 0;
            exporter.captured.clear();
            return "cannot open " + folder + ": " + reason + "\n";
        }
    }
    exporter.framesLeft = frames;
    exporter.written = 0;
    exporter.firstFailure.clear();
    std::string reply = strprintf("exporting the textures 3D primitives sample over the next %u drawn frames into %s "
                                  "(%zu there already)\n",
                                  frames, folder.c_str(), exporter.store.textures.size());
    if (reply.size() > kLongestReply)
        reply.resize(kLongestReply);
    return reply;
}

std::string TextureExport::state() const
{
    if (store.path.empty())
        return {};
    return (running() ? "writing into " : "done, into ") + store.path;
}

void dumpFrameTextures(TextureExport& exporter, const std::set<ReplacementKey>& shown)
{
    if (!exporter.running() || exporter.store.path.empty())
        return;
    // A frame that shows no texture keeps the request for the next one.
    if (shown.empty()) {
        exporter.captured.clear();
        return;
    }
    for (const ReplacementKey& key : shown) {
        if (exporter.store.textures.count(key) != 0)
            continue;
        const auto grabbed = exporter.captured.find(key);
        if (grabbed == exporter.captured.end())
            continue;
        ReplacementImage image;
        image.width = grabbed->second.width;
        image.height = grabbed->second.height;
        image.pixels = grabbed->second.pixels;
        // Opaque, with the transparent texels carrying their nearest opaque neighbours'
        // colours, so that a pack made from the dump filters cleanly at cut-out edges.
        if (image.pixels.size() >= size_t(image.width) * image.height)
            bleedIntoTransparent(image.pixels.data(), image.width, image.width, image.height);
        for (uint32_t& pixel : image.pixels)
            pixel |= 0xFF000000u;
        std::string error;
        if (exporter.store.dumpTexture(key.key, key.palette, key.depth, image, &error, true))
            ++exporter.written;
        else if (exporter.firstFailure.empty())
            exporter.firstFailure = error;
    }
    exporter.captured.clear();
    --exporter.framesLeft;
}

std::string exportTextureFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& texels,
                              uint32_t width, uint32_t height, uint32_t bytesPerTexel)
{
    // Written whole or not at all: a write cut short leaves no part of the texels behind.
    const bool written = writeRaw(folder + "/" + name + ".bin", texels);
    std::string line = strprintf("  %-12s %5ux%-5u %2u B a texel  %016llx%s\n", name.c_str(), width, height,
                                 bytesPerTexel, (unsigned long long)dumpHash(texels), written ? "" : "  (not written)");
    if (line.size() > kLongestListing)
        line.resize(kLongestListing);
    return line;
}

} // namespace qv
