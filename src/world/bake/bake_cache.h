#pragma once

// The cache of ground and tile bakes: one folder, files named by the ground's stem and the
// hash of their key text, an envelope of magic, format, key and trailer around each payload,
// writes through a temporary file, the three newest bakes of a ground kept, and a sentence
// telling why no bake of the current key was found.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qv {

class BakeReader;
class BakeWriter;

// Which kind of bake a file holds.
struct BakeFormat {
    char magic[4];
    uint32_t number;
};

// The per-user folder all ground and tile bakes lie in ("ground-cache"); empty when the run
// keeps no cache (cache_folder.h).
std::filesystem::path groundCacheFolder();
// Why a build without a cache folder reads and writes no bake.
inline constexpr const char* kNoBakeFolder = "no cache folder to keep bakes in (the [cache] line says why)";
// The name with every byte other than an ASCII letter, digit, "-" or "_" made "_"; "ground"
// for an empty name.
std::string safeBakeName(const std::string& name);
// stem + "-" + the key hash in 16 hexadecimal digits + ".bin", in the folder.
std::filesystem::path bakePathIn(const std::filesystem::path& folder, const std::string& name, uint64_t keyHash);
// The final path + ".tmp" + the writing thread's number, so writers on two threads never
// share a temporary file.
std::filesystem::path bakeTemporaryPath(const std::filesystem::path& finalPath);

// Writes magic, format, key text, key hash, the payload and the trailer (the bytes before it
// and their running hash) to a temporary file moved over the final path. False, with the
// error in words and nothing left behind, when any step fails; `bytes` gets the file's size.
[[nodiscard]] bool writeBakeFile(const std::filesystem::path& path, const BakeFormat& format,
                                 const std::string& keyText, const std::function<void(BakeWriter&)>& payload,
                                 std::string* error, uint64_t* bytes);
// Reads a bake of this format and key. The payload reader answers whether it read its
// fields; the file is sound only when they end exactly at the trailer and the trailer
// matches. False, with "cannot open it", "it is another format", "its key is another",
// "abandoned" or "it is damaged".
[[nodiscard]] bool readBakeFile(const std::filesystem::path& path, const BakeFormat& format, const std::string& keyText,
                                const std::function<bool(BakeReader&)>& payload, std::string* reason,
                                const std::atomic<bool>* cancel);

// Why no bake of this key was found, from the newest file of the name in the folder: "no
// bake of this ground", "the newest bake of this ground is another format", or "... is
// stale: " + what changed + " changed".
std::string explainBakeMiss(const std::filesystem::path& folder, const std::string& name, const BakeFormat& format,
                            const std::string& keyText);
// What a bake file was when a load looked at it: a bake that then cannot be read is removed
// only while it still is, never a sound bake another load has moved in over it since.
struct BakeFileStamp {
    uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool known = false;
    bool operator==(const BakeFileStamp&) const = default;
};
BakeFileStamp bakeFileStamp(const std::filesystem::path& path);
// Removes the file when its stamp is still the one given (and known); errors are ignored.
void removeBakeIfUnchanged(const std::filesystem::path& path, const BakeFileStamp& stamp);

// Keeps the three newest bakes of the name and removes temporary files of it older than
// 600 seconds.
void pruneBakes(const std::filesystem::path& folder, const std::string& name);

} // namespace qv
