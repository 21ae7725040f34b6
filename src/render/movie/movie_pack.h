#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// One replacement film: a ZIP archive ending in ".movie" that holds the manifest
// "movie.txt" and a stored IVF file of AV1 frames, indexed so that any frame can be read
// straight from the pack file.
struct MoviePack {
    std::string path;
    std::string stream;
    std::string video;
    std::string colourMatrix = "bt709";
    std::string range = "limited";
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 10;
    std::string rate;
    std::vector<uint64_t> fingerprints; // one per film frame, in frame order
    std::vector<std::pair<int32_t, uint64_t>> also;
    std::vector<uint32_t> keyFrames;
    std::multimap<uint64_t, uint32_t> byFingerprint;
    uint64_t videoOffset = 0;
    std::vector<uint64_t> frameOffsets;
    std::vector<uint32_t> frameSizes;

    uint32_t frameCount() const { return uint32_t(fingerprints.size()); }
    // The frames shown for the fingerprint, ascending.
    std::vector<uint32_t> framesFor(uint64_t fingerprint) const;
};

// The title's packs, read from one folder.
struct MoviePackList {
    std::vector<MoviePack> packs;
    std::vector<std::string> notRead;
    std::string folder;
    bool scanned = false;

    // Reads every "*.movie" file of the folder (not its subfolders) in path order; a pack
    // that cannot be read leaves its reason in notRead.
    void scan(const std::string& folderPath);
};

// The film frame a console picture stands for. Held by several packs, the hint's pack wins
// (the previous frame's), else the one pack where it is frame 0; with neither the answer is
// ambiguous and no pack. The frame is the pack's first with the fingerprint, but in the
// hint's pack the first one after the hint's frame when there is one.
bool findMovieFrame(const std::vector<MoviePack>& packs, uint64_t fingerprint, int hintPack, uint32_t hintFrame,
                    int& pack, uint32_t& frame, bool& ambiguous);

[[nodiscard]] bool openMoviePack(MoviePack& pack, const std::string& path, std::string* error);
[[nodiscard]] bool readMovieManifest(MoviePack& pack, const std::string& text, std::string* error);
// Indexes the IVF member that starts at pack.videoOffset in the open pack file.
[[nodiscard]] bool readIvfIndex(MoviePack& pack, std::FILE* file, uint32_t size, std::string* error);

// Copies the reason into the error when one is given; always false, so a reader can end a
// failure with its result.
bool setReason(std::string* error, const std::string& reason);
// A decimal word as a signed 32-bit integer, read up to the first character that cannot
// continue it; a word that is no number reads as 0.
int toInt(const std::string& word);

} // namespace qv
