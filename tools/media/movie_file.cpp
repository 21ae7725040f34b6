#include "movie_file.h"

#include <algorithm>

namespace qv {

namespace {

void put16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    put16(at, value);
    put16(at + 2, value >> 16);
}

struct SectorHeader {
    uint16_t kind;
    uint32_t frame;
    uint32_t width, height, scale;
};

// Appends the words as one unit of whole sectors.
void appendUnit(std::vector<uint8_t>& file, const SectorHeader& header, const std::vector<uint32_t>& words)
{
    const uint32_t wordsPerSector = movie::payloadSize / 4;
    const uint32_t sectors = std::max<uint32_t>(1, uint32_t((words.size() + wordsPerSector - 1) / wordsPerSector));
    for (uint32_t s = 0; s < sectors; ++s) {
        const std::size_t base = file.size();
        file.resize(base + movie::sectorSize, 0);
        uint8_t* sector = &file[base];
        put16(sector, movie::magic);
        put16(sector + 2, header.kind);
        put16(sector + 4, s);
        put16(sector + 6, sectors);
        put32(sector + 8, header.frame);
        put32(sector + 12, uint32_t(words.size()));
        put16(sector + 16, header.width);
        put16(sector + 18, header.height);
        put16(sector + 20, header.scale);
        for (uint32_t i = 0; i < wordsPerSector && s * wordsPerSector + i < words.size(); ++i)
            put32(sector + movie::headerSize + 4 * i, words[s * wordsPerSector + i]);
    }
}

} // namespace

std::vector<uint32_t> movieFrameWords(const MovieFrame& frame)
{
    std::vector<uint16_t> halves = frame.halfwords;
    while (halves.size() % (2 * movie::blockWords) != 0)
        halves.push_back(0xFE00);
    std::vector<uint32_t> words(halves.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(halves[2 * i]) | uint32_t(halves[2 * i + 1]) << 16;
    return words;
}

std::vector<uint8_t> writeMovieFile(const std::vector<uint32_t>& setupWords, const std::vector<MovieFrame>& frames,
                                    uint32_t width, uint32_t height, uint32_t scale)
{
    std::vector<uint8_t> file;
    appendUnit(file, {movie::setupKind, 0, width, height, scale}, setupWords);
    for (uint32_t f = 0; f < frames.size(); ++f)
        appendUnit(file, {movie::frameKind, f, width, height, scale}, movieFrameWords(frames[f]));
    return file;
}

} // namespace qv
