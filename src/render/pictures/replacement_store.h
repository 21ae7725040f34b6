#pragma once
#include "render/pictures/replacement_image.h"
#include "render/pictures/replacement_key.h"
#include "world/stage/pack_folder.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>

namespace qv {

// A texture pack: a folder or ZIP archive with manifest.txt naming a picture for each
// console texture it replaces. Pictures are decoded on worker tasks the first time they
// are wanted; a store in a folder can also be written, one dumped texture at a time.
struct ReplacementStore {
    // What one decode task gives: the image, or none and the reason.
    struct Decoded {
        std::unique_ptr<ReplacementImage> image;
        std::string error;
    };

    struct Entry {
        std::string file;
        std::unique_ptr<ReplacementImage> image;
        bool failed = false;
        std::future<Decoded> decode;
    };

    enum class Fetch { None, Decoding, Given, Failed };

    std::string path; // empty: no store
    std::string lastLoadError;
    PackFolder pack;
    std::map<ReplacementKey, Entry> textures;
    std::map<uint64_t, Entry> videos;
    uint64_t decodesStarted = 0;
    uint64_t imagesHanded = 0;
    uint64_t imagesFailed = 0;

    // Adds the manifest's "tex" and "video" lines; a later line for the same key replaces
    // the earlier one. Other lines are passed over.
    void readManifest(const std::string& text);
    bool contains(uint64_t key, uint64_t palette, uint8_t depth) const;
    // Starts the picture's decode when it is not running or its image was let go; *out is
    // the store's own image when the answer is Given.
    Fetch textureAsync(uint64_t key, uint64_t palette, uint8_t depth, const ReplacementImage** out);
    // Takes a finished decode out of the entry's future.
    void takeDecoded(Entry& entry);
    // Lets go of a decoded image once its texture has been made from it.
    void dropImage(const ReplacementKey& key);
    // Writes the texture as a picture into the store's folder and names it in the manifest;
    // false when the store already names the key or the writing failed.
    [[nodiscard]] bool dumpTexture(uint64_t key, uint64_t palette, uint8_t depth, const ReplacementImage& image,
                                   std::string* error, bool asPng);
    // Writes a film picture (its alpha ignored) into the store's folder as a 24-bit BMP named
    // by its content hash and names it in the manifest; false, with no error, when the store
    // already holds the hash.
    [[nodiscard]] bool writeMovieFrame(uint64_t hash, const ReplacementImage& picture, std::string* error);
    // Decodes whose results have not been taken yet.
    size_t decodesRunning() const;
};

// Opens, or with `create` makes, the store at `path`. On failure the store's path is empty.
[[nodiscard]] bool openReplacementPack(ReplacementStore& store, const std::string& path, bool create,
                                       std::string* error);

} // namespace qv
