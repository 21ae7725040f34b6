#include <cctype>
#include <cstring>
#include <vector>

#include "base/ascii_case.h"
#include "console/card_layout.h"
#include "console/card_service.h"
#include "console/memory_card.h"
#include "cpu/bus.h"

namespace qv {

using namespace card;

namespace {

constexpr uint32_t failed = 0xFFFFFFFF;
constexpr uint32_t modeCreate = 0x200;
constexpr uint32_t modeAsync = 0x8000;
constexpr uint32_t sectorsPerBlock = 64;
constexpr uint32_t frameBytes = MemoryCard::frameSize;
constexpr uint32_t nameLimit = 20;
constexpr uint32_t firstBrokenSpare = 36;

constexpr uint32_t errorNone = 0;
constexpr uint32_t errorNoFile = 2;
constexpr uint32_t errorNoCard = 16;
constexpr uint32_t errorExists = 17;
constexpr uint32_t errorPosition = 22;
constexpr uint32_t errorNoRoom = 28;

// The high half of a free (or deleted) entry's state.

// The channel and the file name of a card path; the channel saturates, so that too many
// digits name no port rather than wrapping round to one.
void splitPath(const std::string& path, uint32_t& channel, std::string& name)
{
    uint64_t value = 0;
    size_t at = 2;
    for (; at < path.size() && std::isxdigit(static_cast<unsigned char>(path[at])); ++at) {
        const char c = toLowerChar(path[at]);
        value = std::min<uint64_t>(value * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10), failed);
    }
    channel = uint32_t(value);
    name = at < path.size() ? path.substr(at + 1) : std::string();
}

bool matches(const std::string& name, const std::string& pattern)
{
    if (name.size() > pattern.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i])
            return false;
    return pattern.find_first_not_of('?', name.size()) == std::string::npos;
}

} // namespace

int32_t CardService::findEntry(const Port& p, const std::string& pattern, int32_t after) const
{
    for (int32_t n = after + 1; n < int32_t(entryCount); ++n) {
        const DirEntry& entry = p.directory[n];
        if (entry.state == stateFirst && !entry.name.empty() && matches(entry.name, pattern))
            return n;
    }
    return -1;
}

int32_t CardService::mapFrame(uint32_t port, const CardFile& file, uint32_t sector) const
{
    const Port& p = ports[port];
    int32_t entry = file.firstEntry;
    const uint32_t hops = sector / sectorsPerBlock;
    if (entry < 0 || entry >= int32_t(entryCount) || hops >= entryCount)
        return -1;
    for (uint32_t h = 0; h < hops; ++h) {
        const uint16_t next = p.directory[entry].next;
        if (next >= entryCount)
            return -1;
        entry = next;
    }
    const int32_t frame = (entry + 1) * int32_t(sectorsPerBlock) + int32_t(sector % sectorsPerBlock);
    for (uint32_t j = 0; j < brokenCount; ++j)
        if (p.broken[j] == frame)
            return int32_t(firstBrokenSpare + j);
    return frame;
}

bool CardService::openFile(const std::string& path, uint32_t mode, CardFile& file)
{
    std::string name;
    splitPath(path, file.channel, name);
    file.mode = mode;
    file.error = errorNoCard;
    if (file.channel >= channelLimit || ports[file.channel >> 4].job != jobNone)
        return false;
    const uint32_t channel = file.channel;
    Port& p = ports[channel >> 4];
    undeliverFileEvents();
    if (!(mode & modeAsync) && !checkDirectory(channel)) {
        note("open %s: no card", path.c_str());
        return false;
    }
    int32_t entry = findEntry(p, name, -1);
    if (mode & modeCreate) {
        if (entry >= 0) {
            file.error = errorExists;
            note("create %s: exists", path.c_str());
            return false;
        }
        const uint32_t blocks = mode >> 16;
        uint32_t free = 0;
        for (const DirEntry& e : p.directory)
            free += (e.state & 0xF0) == stateFree;
        if (free * blockBytes < blocks * blockBytes) {
            file.error = errorNoRoom;
            note("create %s: %u blocks wanted, %u free", path.c_str(), blocks, free);
            return false;
        }
        DirEntry saved[entryCount];
        std::copy(std::begin(p.directory), std::end(p.directory), saved);
        std::vector<uint32_t> taken;
        for (uint32_t n = 0; n < entryCount && taken.size() < std::max(blocks, 1u); ++n) {
            if ((p.directory[n].state & 0xF0) != stateFree)
                continue;
            DirEntry& e = p.directory[n];
            if (taken.empty()) {
                e.state = stateFirst;
                e.size = blocks * blockBytes;
                e.name = name.substr(0, nameLimit);
            } else {
                e.state = stateMiddle;
                e.size = 0;
                e.name.clear();
                p.directory[taken.back()].next = uint16_t(n);
            }
            taken.push_back(n);
        }
        bool written = !taken.empty();
        if (written) {
            DirEntry& last = p.directory[taken.back()];
            last.next = 0xFFFF;
            if (taken.size() > 1)
                last.state = stateLast;
        }
        for (size_t k = 0; written && k < taken.size(); ++k)
            written = writeEntry(channel, taken[k]);
        if (!written) {
            std::copy(std::begin(saved), std::end(saved), p.directory);
            file.error = errorNoCard;
            note("create %s: directory write failed", path.c_str());
            return false;
        }
        entry = int32_t(taken.front());
        note("create %s: %u block(s) from entry %d", path.c_str(), unsigned(taken.size()), entry);
    } else if (entry < 0) {
        file.error = errorNoFile;
        note("open %s: no such file", path.c_str());
        return false;
    }
    file.firstEntry = entry;
    file.size = p.directory[entry].size;
    file.position = 0;
    file.error = errorNone;
    note("open %s mode %X: entry %u, %u bytes", path.c_str(), mode, unsigned(entry), file.size);
    return true;
}

bool CardService::closeFile(CardFile& file)
{
    if (file.channel >= channelLimit)
        return false;
    const uint32_t port = file.channel >> 4;
    if (ports[port].job != jobNone) {
        note("close refused: port %u busy", port + 1);
        return false;
    }
    undeliverFileEvents();
    return true;
}

bool CardService::eraseFile(const std::string& path)
{
    uint32_t channel = 0;
    std::string name;
    splitPath(path, channel, name);
    if (channel >= channelLimit || ports[channel >> 4].job != jobNone)
        return false;
    Port& p = ports[channel >> 4];
    undeliverFileEvents();
    if (!checkDirectory(channel)) {
        note("erase %s: no card", path.c_str());
        return false;
    }
    const int32_t first = findEntry(p, name, -1);
    if (first < 0) {
        note("erase %s: no such file", path.c_str());
        return false;
    }
    // The first block and the middle and last blocks its links reach, as deleted.
    std::vector<uint32_t> chain{uint32_t(first)};
    for (uint32_t at = uint32_t(first), k = 1; k < p.directory[first].size / blockBytes; ++k) {
        at = p.directory[at].next;
        if (at >= entryCount || (p.directory[at].state != stateMiddle && p.directory[at].state != stateLast))
            break;
        chain.push_back(at);
    }
    DirEntry saved[entryCount];
    std::copy(std::begin(p.directory), std::end(p.directory), saved);
    bool written = true;
    for (uint32_t n : chain) {
        p.directory[n].state = (p.directory[n].state & 0x0F) | stateFree;
        written = written && writeEntry(channel, n);
    }
    if (!written) {
        std::copy(std::begin(saved), std::end(saved), p.directory);
        note("erase %s: directory write failed", path.c_str());
        return false;
    }
    note("erase %s: %u block(s) from entry %d", path.c_str(), unsigned(chain.size()), first);
    return true;
}

uint32_t CardService::firstFile(const std::string& path, uint32_t address)
{
    std::string name;
    splitPath(path, searchChannel, name);
    searchPattern.clear();
    for (char c : name) {
        if (searchPattern.size() == nameLimit)
            break;
        if (c == '*') {
            searchPattern.resize(nameLimit, '?');
            break;
        }
        searchPattern += c;
    }
    if (name.empty())
        searchPattern.assign(nameLimit, '?');
    searchPosition = -1;
    lastSearchError = errorNoCard;
    if (searchChannel >= channelLimit || ports[searchChannel >> 4].job != jobNone)
        return 0;
    undeliverFileEvents();
    if (!checkDirectory(searchChannel))
        return 0;
    return nextFile(address);
}

uint32_t CardService::nextFile(uint32_t address)
{
    lastSearchError = errorNoCard;
    if (searchChannel >= channelLimit || ports[searchChannel >> 4].job != jobNone)
        return 0;
    undeliverFileEvents();
    const Port& p = ports[searchChannel >> 4];
    const int32_t found = findEntry(p, searchPattern, searchPosition);
    if (found < 0) {
        searchPosition = int32_t(entryCount);
        lastSearchError = errorNoFile;
        return 0;
    }
    searchPosition = found;
    lastSearchError = errorNone;
    const DirEntry& entry = p.directory[found];
    for (uint32_t i = 0; i <= entry.name.size(); ++i)
        bus->write8(address + i, i < entry.name.size() ? uint8_t(entry.name[i]) : 0);
    const uint32_t words[][2] = {{20, entry.state & 0xF0},
                                 {24, entry.size},
                                 {32, (uint32_t(found) + 1) * sectorsPerBlock}};
    for (const auto& [offset, value] : words)
        for (uint32_t i = 0; i < 4; ++i)
            bus->write8(address + offset + i, uint8_t(value >> (8 * i)));
    return address;
}

uint32_t CardService::readFile(CardFile& file, uint32_t address, uint32_t count)
{
    return transfer(file, address, count, false);
}

uint32_t CardService::writeFile(CardFile& file, uint32_t address, uint32_t count)
{
    return transfer(file, address, count, true);
}

uint32_t CardService::transfer(CardFile& file, uint32_t address, uint32_t count, bool write)
{
    file.error = errorNoCard;
    if (file.channel >= channelLimit || ports[file.channel >> 4].job != jobNone)
        return failed;
    const uint32_t port = file.channel >> 4;
    Port& p = ports[port];
    undeliverFileEvents();
    if (file.position % frameBytes != 0 || file.position >= file.size) {
        file.error = errorPosition;
        return failed;
    }
    const uint32_t first = file.position / frameBytes;
    const uint32_t sectors = count / frameBytes;
    if (file.mode & modeAsync) {
        p.job = write ? jobFileWrite : jobFileRead;
        p.fileSector = first;
        p.remaining = sectors;
        p.jobAddress = address;
        p.file = &file;
        file.error = errorNone;
        if (sectors == 0) {
            endJob(p, specDone);
            return 0;
        }
        if (!startFileRequest(port)) {
            p.job = jobNone;
            p.file = nullptr;
            file.error = errorNoCard;
            return failed;
        }
        note("%s %u sector(s) async from file sector %u", write ? "write" : "read", sectors, first);
        return 0;
    }
    // The position follows the frames moved, also when one fails part-way.
    uint8_t frame[frameBytes];
    for (uint32_t i = 0; i < sectors; ++i) {
        const uint32_t target = uint32_t(mapFrame(port, file, first + i));
        const uint32_t at = address + i * frameBytes;
        bool moved;
        if (write) {
            copyIn(at, frame);
            moved = writeNow(file.channel, target, frame, false);
        } else {
            moved = readNow(file.channel, target, frame, false);
            if (moved)
                copyOut(at, frame);
        }
        if (!moved) {
            file.position += i * frameBytes;
            file.error = errorNone;
            return 0;
        }
    }
    file.position += sectors * frameBytes;
    file.error = errorNone;
    return count % frameBytes == 0 ? count : 0;
}

bool CardService::startFileRequest(uint32_t port)
{
    Port& p = ports[port];
    const uint32_t frame = uint32_t(mapFrame(port, *p.file, p.fileSector));
    return queue(p.file->channel, frame, p.jobAddress, p.job == jobFileWrite ? kindWrite : kindRead);
}

void CardService::stepFileJob(uint32_t port)
{
    Port& p = ports[port];
    CardFile& file = *p.file;
    const uint32_t descriptor = uint32_t(file.descriptor);
    if (p.job == jobWriteVerify) {
        file.position += frameBytes;
        deliver(descriptor, specDone);
        endJob(p, specDone);
        note("port %u: file write done", port + 1);
        return;
    }
    if (--p.remaining == 0) {
        if (p.job == jobFileWrite) {
            p.job = jobWriteVerify;
            if (!queue(file.channel, 0, 0, kindInfo))
                endJob(p, specError);
            return;
        }
        file.position += frameBytes;
        endJob(p, specDone);
        deliver(descriptor, specDone);
        note("port %u: file read done", port + 1);
        return;
    }
    p.jobAddress += frameBytes;
    file.position += frameBytes;
    ++p.fileSector;
    if (!startFileRequest(port))
        endJob(p, specError);
}

} // namespace qv
