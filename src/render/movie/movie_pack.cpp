#include "render/movie/movie_pack.h"

#include "formats/zip_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace qv {

namespace {

namespace fs = std::filesystem;

uint64_t toHex(const std::string& word)
{
    return std::strtoull(word.c_str(), nullptr, 16);
}

std::vector<std::string> lineWords(std::string line)
{
    const size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.resize(hash);
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string::npos)
            break;
        size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool setReason(std::string* error, const std::string& reason)
{
    if (error && error != &reason)
        *error = reason;
    return false;
}

int toInt(const std::string& word)
{
    // Read as a wide integer and cut to 32 bits, as a signed 32-bit reader would wrap.
    return int(int32_t(uint32_t(std::strtoll(word.c_str(), nullptr, 10))));
}

bool readMovieManifest(MoviePack& pack, const std::string& text, std::string* error)
{
    const std::string& p = pack.path;
    bool isMovie = false;
    int32_t framesSaid = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> w = lineWords(text.substr(at, end - at));
        at = end + 1;
        if (w.empty())
            continue;
        const std::string& d = w[0];
        if (d == "movie") {
            if (w.size() >= 2 && w[1] == "1")
                isMovie = true;
            else
                return setReason(error, p + ": movie format " + (w.size() >= 2 ? w[1] : "?") + " is not read");
        } else if (d == "stream" && w.size() >= 2) {
            pack.stream = w[1];
        } else if (d == "source" && w.size() >= 3) {
            pack.sourceWidth = toInt(w[1]);
            pack.sourceHeight = toInt(w[2]);
        } else if (d == "size" && w.size() >= 3) {
            pack.width = toInt(w[1]);
            pack.height = toInt(w[2]);
        } else if (d == "rate" && w.size() >= 2) {
            pack.rate = w[1];
        } else if (d == "colour" && w.size() >= 3) {
            pack.colourMatrix = w[1];
            pack.range = w[2];
        } else if (d == "depth" && w.size() >= 2) {
            pack.depth = toInt(w[1]);
        } else if (d == "video" && w.size() >= 3) {
            if (w[2] != "av1")
                return setReason(error, p + ": its video is " + w[2] + "; only av1 is played");
            pack.video = w[1];
        } else if (d == "frames" && w.size() >= 2) {
            framesSaid = toInt(w[1]);
        } else if (d == "keys" && w.size() >= 2) {
            for (size_t i = 1; i < w.size(); ++i)
                pack.keyFrames.push_back(uint32_t(toInt(w[i])));
        } else if (d == "frame" && w.size() >= 3) {
            const int n = toInt(w[1]);
            if (n < 0 || size_t(n) != pack.fingerprints.size())
                return setReason(error, p + ": frame " + w[1] + " is out of order");
            const uint64_t print = toHex(w[2]);
            pack.fingerprints.push_back(print);
            pack.byFingerprint.emplace(print, uint32_t(n));
        } else if (d == "also" && w.size() >= 3) {
            pack.also.emplace_back(toInt(w[1]), toHex(w[2]));
        }
    }
    for (const auto& [n, print] : pack.also) {
        const std::string named = p + ": `also " + std::to_string(n) + "`";
        if (n < 0 || uint32_t(n) >= pack.frameCount())
            return setReason(error, named + " names a frame past its last");
        const std::vector<uint32_t> frames = pack.framesFor(print);
        if (frames.empty()) {
            pack.byFingerprint.emplace(print, uint32_t(n));
            continue;
        }
        if (std::find(frames.begin(), frames.end(), uint32_t(n)) == frames.end())
            return setReason(error, named + " gives frame " + std::to_string(n) + " a fingerprint frame " +
                                        std::to_string(frames.front()) + " already has");
    }
    if (!isMovie)
        return setReason(error, p + ": not a movie pack (no `movie 1`)");
    if (pack.video.empty() || pack.width == 0 || pack.height == 0)
        return setReason(error, p + ": its manifest names no video or no size");
    if (framesSaid < 0 || size_t(framesSaid) != pack.fingerprints.size())
        return setReason(error, p + ": `frames` says " + std::to_string(framesSaid) + ", it lists " +
                                    std::to_string(pack.fingerprints.size()));
    if (pack.depth != 8 && pack.depth != 10)
        return setReason(error, p + ": depth " + std::to_string(pack.depth) + " is not played");
    return true;
}

bool readIvfIndex(MoviePack& pack, std::FILE* file, uint32_t size, std::string* error)
{
    const std::string named = pack.path + ": " + pack.video;
    uint8_t header[32];
    if (!readFileRange(file, int64_t(pack.videoOffset), header, sizeof header) || std::memcmp(header, "DKIF", 4) != 0)
        return setReason(error, named + " is not an IVF file");
    if (std::memcmp(header + 8, "AV01", 4) != 0)
        return setReason(error, named + " is not AV1");
    if (size <= 43)
        return true;
    // Positions stay 64-bit here so that a frame size near 4 GB cannot wrap the check.
    uint64_t t = 32;
    for (;;) {
        uint8_t frame[12];
        if (!readFileRange(file, int64_t(pack.videoOffset + t), frame, sizeof frame))
            return true;
        const uint32_t s = le32(frame);
        if (t + s + 12 > size)
            return setReason(error,
                             named + "'s frame " + std::to_string(pack.frameOffsets.size()) + " runs past its end");
        pack.frameOffsets.push_back(pack.videoOffset + t + 12);
        pack.frameSizes.push_back(s);
        t += uint64_t(s) + 12;
        if (t + 12 > size)
            return true;
    }
}

bool openMoviePack(MoviePack& pack, const std::string& path, std::string* error)
{
    pack.path = path;
    ZipReader zip;
    std::string reason;
    if (!zip.readDirectory(path, &reason, false))
        return setReason(error, reason);
    std::vector<uint8_t> manifest;
    if (!zip.readMember("movie.txt", manifest, &reason))
        return setReason(error, reason);
    if (!readMovieManifest(pack, std::string(manifest.begin(), manifest.end()), error))
        return false;
    const ZipReader::Member* member = zip.findMember(pack.video);
    if (!member)
        return setReason(error, "holds no " + pack.video);
    if (member->method != 0)
        return setReason(error, pack.video + " is compressed; a movie's video is stored");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return setReason(error, "cannot open");
    uint8_t local[30];
    if (!readFileRange(file.get(), member->headerOffset, local, sizeof local) || le32(local) != 0x04034B50u)
        return setReason(error, path + ": " + pack.video + "'s local header is not one");
    pack.videoOffset = uint64_t(member->headerOffset) + 30 + le16(local + 26) + le16(local + 28);
    if (!readIvfIndex(pack, file.get(), member->size, error))
        return false;
    file.reset();
    if (pack.frameOffsets.size() != pack.fingerprints.size())
        return setReason(error, pack.video + " holds " + std::to_string(pack.frameOffsets.size()) +
                                    " frames, the manifest names " + std::to_string(pack.fingerprints.size()));
    if (pack.keyFrames.empty() || pack.keyFrames.front() != 0)
        return setReason(error, "its first frame is not a key frame");
    return true;
}

void MoviePackList::scan(const std::string& folderPath)
{
    folder = folderPath;
    scanned = true;
    packs.clear();
    notRead.clear();
    std::error_code code;
    if (folderPath.empty() || !fs::is_directory(folderPath, code))
        return;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folderPath, code), end; !code && it != end; it.increment(code)) {
        if (it->is_regular_file(code) && it->path().extension() == ".movie")
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
        MoviePack pack;
        std::string error;
        if (openMoviePack(pack, path.string(), &error))
            packs.push_back(std::move(pack));
        else
            notRead.push_back(error);
    }
}

std::vector<uint32_t> MoviePack::framesFor(uint64_t fingerprint) const
{
    std::vector<uint32_t> frames;
    const auto [first, last] = byFingerprint.equal_range(fingerprint);
    for (auto it = first; it != last; ++it)
        frames.push_back(it->second);
    std::sort(frames.begin(), frames.end());
    return frames;
}

bool findMovieFrame(const std::vector<MoviePack>& packs, uint64_t fingerprint, int previousPack, uint32_t previousFrame,
                    int& pack, uint32_t& frame, bool& ambiguous)
{
    pack = -1;
    frame = 0;
    ambiguous = false;
    std::vector<int> holders;
    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i].byFingerprint.count(fingerprint) != 0)
            holders.push_back(int(i));
    if (holders.empty())
        return false;
    if (holders.size() == 1) {
        pack = holders.front();
    } else if (std::find(holders.begin(), holders.end(), previousPack) != holders.end()) {
        pack = previousPack;
    } else {
        for (int holder : holders) {
            const std::vector<uint32_t> frames = packs[size_t(holder)].framesFor(fingerprint);
            if (std::find(frames.begin(), frames.end(), 0u) == frames.end())
                continue;
            if (pack >= 0) {
                pack = -1;
                break;
            }
            pack = holder;
        }
        if (pack < 0) {
            ambiguous = true;
            return false;
        }
    }
    const std::vector<uint32_t> frames = packs[size_t(pack)].framesFor(fingerprint);
    frame = frames.front();
    if (pack == previousPack) {
        const auto after = std::find_if(frames.begin(), frames.end(), [&](uint32_t f) { return f > previousFrame; });
        if (after != frames.end())
            frame = *after;
    }
    return true;
}

} // namespace qv
