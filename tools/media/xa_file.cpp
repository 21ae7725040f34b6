#include "xa_file.h"

#include <algorithm>

#include "xa_encoder.h"

namespace qv {

std::vector<uint8_t> writeXaFile(const std::vector<XaChannel>& channels, uint8_t fileNumber)
{
    std::size_t rounds = 0;
    for (const XaChannel& channel : channels)
        rounds = std::max(rounds, channel.blocks.size());
    std::vector<uint8_t> file;
    file.reserve(rounds * channels.size() * xa::sectorSize);
    for (std::size_t round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const std::size_t base = file.size();
            file.resize(base + xa::sectorSize, 0);
            uint8_t* sector = &file[base];
            const uint8_t submode = uint8_t(xa::audioSubmode |
                                            (round + 1 == rounds ? xa::endOfRecord | xa::endOfFile : 0));
            const uint8_t subheader[4] = {fileNumber, uint8_t(c), submode, channels[c].coding};
            std::copy(subheader, subheader + 4, sector);
            std::copy(subheader, subheader + 4, sector + 4);
            if (round < channels[c].blocks.size())
                std::copy_n(channels[c].blocks[round].begin(), XaEncoder::blockSize, sector + 8);
        }
    }
    return file;
}

} // namespace qv
