#include "render/pictures/replacement_store.h"

#include "base/format_text.h"
#include "base/text_utils.h"
#include "platform/file_read.h"
#include "render/image/picture_file.h"
#include "render/pictures/replacement_picture.h"
#include "world/stage/manifest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreHeader = "# QUAV replacement store (src/render/pictures/replacement_store)\n";

uint64_t hexWord(const std::string& word)
{
    return std::strtoull(word.c_str(), nullptr, 16);
}

// A line a replaced texture: a very large pack's list stays under this.
constexpr plat::FileCap manifestCap{"a pack's manifest.txt", 256u << 20};

} // namespace

void ReplacementStore::readManifest(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> w = splitWords(text.substr(at, end - at).c_str());
        at = end + 1;
        if (w.size() >= 5 && w[0] == "tex") {
            const ReplacementKey key{hexWord(w[1]), hexWord(w[2]), uint8_t(std::strtoul(w[3].c_str(), nullptr, 10))};
            textures[key] = Entry{w[4], nullptr, false, {}};
        } else if (w.size() >= 3 && w[0] == "video") {
            videos[hexWord(w[1])] = Entry{w[2], nullptr, false, {}};
        }
    }
}

bool ReplacementStore::contains(uint64_t key, uint64_t palette, uint8_t depth) const
{
    return textures.count(ReplacementKey{key, palette, depth}) != 0;
}

void ReplacementStore::takeDecoded(Entry& entry)
{
    Decoded decoded = entry.decode.get();
    if (decoded.image) {
        entry.image = std::move(decoded.image);
        return;
    }
    entry.failed = true;
    ++imagesFailed;
    lastLoadError = decoded.error;
}

ReplacementStore::Fetch ReplacementStore::textureAsync(uint64_t key, uint64_t palette, uint8_t depth,
                                                       const ReplacementImage** out)
{
    *out = nullptr;
    const auto found = textures.find(ReplacementKey{key, palette, depth});
    if (found == textures.end())
        return Fetch::None;
    Entry& entry = found->second;
    if (!entry.image) {
        if (entry.failed)
            return Fetch::Failed;
        if (!entry.decode.valid()) {
            ++decodesStarted;
            entry.decode = std::async(std::launch::async,
                                      [this, file = entry.file] { return readReplacementPicture(pack, path, file); });
            return Fetch::Decoding;
        }
        if (entry.decode.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return Fetch::Decoding;
        takeDecoded(entry);
    }
    if (entry.failed)
        return Fetch::Failed;
    ++imagesHanded;
    *out = entry.image.get();
    return Fetch::Given;
}

void ReplacementStore::dropImage(const ReplacementKey& key)
{
    const auto found = textures.find(key);
    if (found != textures.end() && !found->second.decode.valid())
        found->second.image.reset();
}

size_t ReplacementStore::decodesRunning() const
{
    size_t running = 0;
    for (const auto& [key, entry] : textures)
        running += entry.decode.valid() ? 1 : 0;
    return running;
}

bool ReplacementStore::dumpTexture(uint64_t key, uint64_t palette, uint8_t depth, const ReplacementImage& image,
                                   std::string* error, bool asPng)
{
    const ReplacementKey textureKey{key, palette, depth};
    if (textures.count(textureKey))
        return false;
    const std::string name = strprintf("tex_%016llx_%016llx_%u.%s", (unsigned long long)key,
                                       (unsigned long long)palette, unsigned(depth), asPng ? "png" : "bmp");
    std::string ignored;
    const std::vector<uint8_t> bytes = asPng ? channelBytes(image.pixels, image.width, image.height, 4)
                                             : std::vector<uint8_t>();
    const bool written = asPng ? !bytes.empty() &&
                                     writePng(path + "/" + name, bytes.data(), image.width, image.height, 4, true)
                               : writePicture(path + "/" + name, image.pixels, image.width, image.height, 24, ignored);
    if (!written) {
        if (error)
            *error = "cannot write " + name;
        return false;
    }
    const std::string line = strprintf("tex %016llx %016llx %u %s\n", (unsigned long long)key,
                                       (unsigned long long)palette, unsigned(depth), name.c_str());
    if (!appendManifest(path, line, error))
        return false;
    textures[textureKey] = Entry{name, nullptr, false, {}};
    return true;
}

bool ReplacementStore::writeMovieFrame(uint64_t hash, const ReplacementImage& picture, std::string* error)
{
    if (videos.count(hash))
        return false;
    const std::string name = strprintf("video_%016llx.bmp", (unsigned long long)hash);
    std::string ignored;
    if (!writePicture(path + "/" + name, picture.pixels, picture.width, picture.height, 24, ignored)) {
        if (error)
            *error = "cannot write " + name;
        return false;
    }
    if (!appendManifest(path, strprintf("video %016llx %s\n", (unsigned long long)hash, name.c_str()), error))
        return false;
    videos[hash] = Entry{name, nullptr, false, {}};
    return true;
}

bool openReplacementPack(ReplacementStore& store, const std::string& path, bool create, std::string* error)
{
    store.path = path;
    store.textures.clear();
    store.videos.clear();
    store.decodesStarted = store.imagesHanded = store.imagesFailed = 0;
    store.lastLoadError.clear();
    std::error_code code;
    if (!create && fs::is_regular_file(path, code)) {
        std::vector<uint8_t> manifest;
        if (store.pack.open(path, "manifest.txt") && store.pack.reason().empty() &&
            store.pack.readFile("manifest.txt", manifest, error)) {
            store.readManifest(std::string(manifest.begin(), manifest.end()));
            return true;
        }
        if (error && error->empty())
            *error = store.pack.reason().empty() ? path + ": not a pack" : store.pack.reason();
        store.path.clear();
        return false;
    }
    (void)store.pack.open(path, "manifest.txt");
    std::string text;
    std::string ignored;
    if (plat::readFileInFolder(path, path + "/manifest.txt", manifestCap, text, ignored)) {
        store.readManifest(text);
        return true;
    }
    if (!create)
        return true;
    fs::create_directory(path, code);
    if (std::FILE* file = std::fopen((path + "/manifest.txt").c_str(), "w")) {
        const bool wrote = std::fputs(kStoreHeader, file) >= 0;
        if (std::fclose(file) == 0 && wrote) {
            (void)store.pack.open(path, "manifest.txt");
            return true;
        }
    }
    if (error)
        *error = "cannot create " + path + "/manifest.txt";
    store.path.clear();
    return false;
}

} // namespace qv
