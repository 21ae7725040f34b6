#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/ascii_case.h"
#include "console/disc.h"

namespace qv {

namespace {

// One TRACK of the sheet while it is read; positions count sectors from the start of its file.
struct TrackDefinition {
    uint8_t number = 0;
    bool audio = false;
    std::size_t fileIndex = 0;
    bool hasIndex0 = false;
    bool hasIndex1 = false;
    uint32_t index0 = 0;
    uint32_t index1 = 0;
    uint32_t pregap = 0;
};

std::string firstWord(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string word;
    in >> word;
    return word;
}

// A cue time "m:s:f" in sectors; minutes up to 99 (a disc's times have two digits),
// seconds below 60 and frames below 75.
bool parseTime(const std::string& word, uint32_t& sectors)
{
    unsigned minutes = 0, seconds = 0, frames = 0;
    if (std::sscanf(word.c_str(), "%u:%u:%u", &minutes, &seconds, &frames) != 3 || minutes > 99 || seconds >= 60 ||
        frames >= 75)
        return false;
    sectors = minutes * 4500 + seconds * 75 + frames;
    return true;
}

std::string lineWithoutEnd(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::string cueFileName(std::string_view text)
{
    const std::size_t open = text.find('"');
    if (open != std::string_view::npos) {
        const std::size_t close = text.find('"', open + 1);
        if (close != std::string_view::npos)
            return std::string(text.substr(open + 1, close - open - 1));
    }
    return firstWord(text);
}

std::vector<std::string> cueFileNames(const std::filesystem::path& cuePath)
{
    std::vector<std::string> names;
    if (plat::hostFileKind(cuePath) != plat::HostFileKind::Regular)
        return names;
    std::ifstream in(cuePath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        line = lineWithoutEnd(line);
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (toLower(keyword) != "file")
            continue;
        std::string rest;
        std::getline(words, rest);
        names.push_back(toLower(cueFileName(rest)));
    }
    return names;
}

bool parseCue(Disc& disc, const std::filesystem::path& cuePath, std::string& reason)
{
    disc.close();
    if (const plat::HostFileKind kind = plat::hostFileKind(cuePath); kind != plat::HostFileKind::Regular) {
        reason = plat::openFailure(cuePath, kind);
        return false;
    }
    std::ifstream in(cuePath, std::ios::binary);
    if (!in) {
        reason = "cannot open " + plat::pathText(cuePath);
        return false;
    }
    const auto fail = [&](const std::string& sentence) {
        disc.close();
        reason = plat::pathText(cuePath) + ": " + sentence;
        return false;
    };

    std::vector<TrackDefinition> definitions;
    std::vector<uint32_t> fileSectors;
    std::string line;
    while (std::getline(in, line)) {
        line = lineWithoutEnd(line);
        std::istringstream words(line);
        std::string word;
        words >> word;
        const std::string keyword = toLower(word);
        if (keyword == "file") {
            std::string rest;
            std::getline(words, rest);
            const std::size_t lastQuote = rest.rfind('"');
            std::istringstream after(lastQuote == std::string::npos ? rest : rest.substr(lastQuote + 1));
            std::string type;
            if (lastQuote == std::string::npos)
                after >> type; // the name comes first
            type.clear();
            after >> type;
            if (!type.empty() && toLower(type) != "binary")
                return fail("only BINARY files are read, not " + type);
            const std::filesystem::path file = cuePath.parent_path() / std::filesystem::path(cueFileName(rest));
            DiscFile opened;
            std::string openReason;
            if (!opened.open(file, openReason))
                return fail(openReason);
            const int64_t size = opened.size();
            disc.files.push_back(std::move(opened));
            if (size < 0 || size % Disc::rawSectorSize != 0 || size / Disc::rawSectorSize > UINT32_MAX)
                return fail(plat::pathText(file) + " is not whole 2352-byte sectors");
            fileSectors.push_back(uint32_t(size / Disc::rawSectorSize));
        } else if (keyword == "track") {
            unsigned long number = 0;
            std::string type;
            words >> number >> type;
            if (disc.files.empty())
                return fail("TRACK before FILE");
            type = toLower(type);
            if (type != "audio" && type != "mode1/2352" && type != "mode2/2352")
                return fail("track type " + type + " is not read (2352-byte sectors only)");
            TrackDefinition track;
            track.number = uint8_t(number);
            track.audio = type == "audio";
            track.fileIndex = disc.files.size() - 1;
            definitions.push_back(track);
        } else if (keyword == "index" || keyword == "pregap") {
            if (definitions.empty())
                return fail(keyword + " before TRACK");
            unsigned long indexNumber = 0;
            if (keyword == "index")
                words >> indexNumber;
            std::string timeWord;
            words >> timeWord;
            uint32_t position = 0;
            if (!parseTime(timeWord, position))
                return fail("bad time " + timeWord);
            TrackDefinition& track = definitions.back();
            if (keyword == "pregap") {
                track.pregap = position;
            } else if (indexNumber == 0) {
                track.hasIndex0 = true;
                track.index0 = position;
            } else if (indexNumber == 1) {
                track.hasIndex1 = true;
                track.index1 = position;
            }
        }
    }
    if (definitions.empty())
        return fail("no tracks");

    // Tracks follow each other from sector 0, without the lead-in; the INDEX 00 part of
    // the first track is not on the disc.
    uint64_t next = 0;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const TrackDefinition& track = definitions[i];
        const std::string name = "track " + std::to_string(track.number);
        if (!track.hasIndex1)
            return fail(name + " has no INDEX 01");
        const uint32_t start = track.hasIndex0 && i > 0 ? track.index0 : track.index1;
        uint32_t end = fileSectors[track.fileIndex];
        if (i + 1 < definitions.size() && definitions[i + 1].fileIndex == track.fileIndex) {
            const TrackDefinition& following = definitions[i + 1];
            end = following.hasIndex0 ? following.index0 : following.index1;
        }
        if (end < start || track.index1 < start)
            return fail(name + " runs backwards");
        if (next + track.pregap + (end - start) > Disc::largestDiscSectors)
            return fail(name + " runs past the largest disc");
        Disc::Track laid;
        laid.number = track.number;
        laid.audio = track.audio;
        laid.firstSector = uint32_t(next);
        if (track.pregap > 0) {
            disc.extents.push_back({uint32_t(next), track.pregap, -1, 0});
            next += track.pregap;
        }
        disc.extents.push_back(
            {uint32_t(next), end - start, int32_t(track.fileIndex), int64_t(start) * Disc::rawSectorSize});
        laid.index1Sector = uint32_t(track.index1 - start + next);
        laid.endSector = uint32_t(next + end - start);
        next = laid.endSector;
        disc.trackList.push_back(laid);
    }
    disc.sectors = uint32_t(next);
    disc.findRegion();
    return true;
}

} // namespace qv
