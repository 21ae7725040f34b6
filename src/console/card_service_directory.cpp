#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "console/card_layout.h"
#include "console/card_service.h"
#include "console/memory_card.h"

namespace qv {

using namespace card;

namespace {

constexpr uint32_t stateDeletedFirst = 0xA1;
// Neither free nor a file: an entry whose frame could not be read well.
constexpr uint32_t stateUnknown = 0x00;
constexpr uint32_t nameField = 21;
constexpr uint32_t firstBrokenFrame = 16;
constexpr uint32_t lastSystemFrame = 35;
constexpr uint32_t testFrame = 63;

// A system frame's last byte is the XOR of the others.
uint8_t checksum(const uint8_t* frame)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < MemoryCard::frameSize; ++i)
        sum ^= frame[i];
    return sum;
}

bool sealed(const uint8_t* frame)
{
    return checksum(frame) == frame[MemoryCard::frameSize - 1];
}

bool formatted(const uint8_t* frame)
{
    return frame[0] == 'M' && frame[1] == 'C';
}

CardService::DirEntry entryOf(const uint8_t* frame)
{
    CardService::DirEntry entry;
    entry.state = le32(frame);
    entry.size = le32(frame + 4);
    entry.next = le16(frame + 8);
    const char* name = reinterpret_cast<const char*>(frame + 10);
    entry.name.assign(name, strnlen(name, nameField - 1));
    return entry;
}

// The number of next links a file of this size spans past its first block.
int32_t linksOf(uint32_t size)
{
    return int32_t(size / blockBytes) - 1;
}

} // namespace

bool CardService::readNow(uint32_t channel, uint32_t frame, uint8_t* out, bool acknowledge)
{
    const uint32_t port = (channel >> 4) & 1;
    if (channel >= channelLimit || (inFlight && active == port) || !queue(channel, frame, portBuffer, kindRead))
        return false;
    acknowledged = acknowledged || acknowledge;
    runNow(port);
    if (ports[port].lastResult != specDone)
        return false;
    std::memcpy(out, ports[port].buffer, MemoryCard::frameSize);
    return true;
}

bool CardService::writeNow(uint32_t channel, uint32_t frame, const uint8_t* bytes, bool acknowledge)
{
    const uint32_t port = (channel >> 4) & 1;
    if (channel >= channelLimit || (inFlight && active == port) || !queue(channel, frame, portBuffer, kindWrite))
        return false;
    std::memcpy(ports[port].buffer, bytes, MemoryCard::frameSize);
    acknowledged = acknowledged || acknowledge;
    runNow(port);
    return ports[port].lastResult == specDone;
}

void CardService::emptyDirectory(Port& p)
{
    for (DirEntry& entry : p.directory)
        entry = DirEntry{};
    for (int32_t& frame : p.broken)
        frame = -1;
    p.directoryLoaded = false;
    p.damaged = false;
}

// Nothing may be created over a block whose owner could not be read: its entry is
// neither free nor a file, the directory is left unrepaired and is not taken as loaded.
void CardService::markUnreadable(Port& p, uint32_t index)
{
    p.directory[index] = DirEntry{};
    p.directory[index].state = stateUnknown;
    p.damaged = true;
}

// A port that is busy answers no and keeps the directory it holds: only a card that
// answered, and answered that it holds no formatted directory, empties it.
bool CardService::checkDirectory(uint32_t channel)
{
    if (channel >= channelLimit)
        return false;
    const uint32_t port = channel >> 4;
    Port& p = ports[port];
    if ((inFlight && active == port) || !queue(channel, 0, portBuffer, kindRead))
        return false;
    runNow(port);
    if (p.lastResult == specNewCard)
        return loadDirectory(port);
    if (p.lastResult == specDone && formatted(p.buffer))
        return p.directoryLoaded || loadDirectory(port);
    if (p.lastResult == specDone && autoFormatValue == 1)
        return loadDirectory(port);
    emptyDirectory(p);
    return false;
}

bool CardService::loadDirectory(uint32_t port)
{
    const uint32_t channel = port << 4;
    Port& p = ports[port];
    uint8_t frame[MemoryCard::frameSize];
    if (!readNow(channel, 0, frame, true)) {
        emptyDirectory(p);
        return false;
    }
    if (!formatted(frame)) {
        emptyDirectory(p);
        if (autoFormatValue != 1 || !cards[port])
            return false;
        const std::vector<uint8_t> fresh = formattedCardImage();
        for (uint32_t n = 0; n <= lastSystemFrame; ++n)
            if (!writeNow(channel, n, &fresh[n * MemoryCard::frameSize], true))
                return false;
        note("port %u: formatted (auto-format)", port + 1);
        p.directoryLoaded = true;
        return true;
    }
    writeNow(channel, testFrame, frame, true);
    emptyDirectory(p);
    for (uint32_t n = 0; n < entryCount; ++n) {
        if (readNow(channel, n + 1, frame, true) && sealed(frame))
            p.directory[n] = entryOf(frame);
        else
            markUnreadable(p, n);
    }
    if (p.damaged)
        return false;
    repairDirectory(p, true);
    for (uint32_t n = 0; n < brokenCount; ++n) {
        if (!readNow(channel, firstBrokenFrame + n, frame, true) || !sealed(frame))
            break;
        p.broken[n] = int32_t(le32(frame));
    }
    p.directoryLoaded = true;
    return true;
}

void CardService::repairDirectory(Port& p, bool deletedStay)
{
    DirEntry* dir = p.directory;
    for (uint32_t first = 0; first < entryCount; ++first) {
        const uint32_t state = dir[first].state;
        const int32_t links = linksOf(dir[first].size);
        if ((state != stateFirst && state != stateDeletedFirst) || links < 1)
            continue;
        const uint32_t brokenKind = state == stateFirst ? 0xA0 : 0x50;
        bool cut = false;
        uint32_t at = first;
        for (int32_t k = 0; k < links && dir[at].next < entryCount && !cut; ++k) {
            at = dir[at].next;
            cut = (dir[at].state & 0xF0) == brokenKind;
        }
        if (!cut)
            continue;
        uint32_t link = dir[first].next;
        dir[first] = DirEntry{};
        for (int32_t k = 0; k < links && link < entryCount; ++k) {
            const uint32_t next = dir[link].next;
            dir[link].state = stateFree;
            dir[link].size = 0;
            dir[link].next = 0xFFFF;
            link = next;
        }
    }

    bool kept[entryCount] = {};
    for (uint32_t first = 0; first < entryCount; ++first) {
        const uint32_t state = dir[first].state;
        if (state != stateFirst && !(deletedStay && state == stateDeletedFirst))
            continue;
        kept[first] = true;
        uint32_t link = dir[first].next;
        for (int32_t k = 0; k < linksOf(dir[first].size) && link < entryCount; ++k) {
            kept[link] = true;
            link = dir[link].next;
        }
    }
    for (uint32_t n = 0; n < entryCount; ++n) {
        if (kept[n])
            continue;
        dir[n].state = stateFree;
        if (deletedStay) {
            dir[n].size = 0;
            dir[n].next = 0xFFFF;
        }
    }
}

void CardService::stepLoad(uint32_t port)
{
    Port& p = ports[port];
    const uint32_t channel = p.channel;
    uint32_t next = 0;
    if (p.step == 1) {
        if (!formatted(p.buffer)) {
            note("port %u: card is not formatted", port + 1);
            endJob(p, specNewCard);
            return;
        }
        emptyDirectory(p);
        p.step = 2;
        p.index = 0;
        next = 1;
    } else if (p.step == 2) {
        if (sealed(p.buffer))
            p.directory[p.index] = entryOf(p.buffer);
        else
            markUnreadable(p, p.index);
        if (++p.index == entryCount) {
            if (!p.damaged)
                repairDirectory(p, false);
            for (int32_t& frame : p.broken)
                frame = -1;
            p.step = 3;
            p.index = 0;
            next = firstBrokenFrame;
        } else {
            next = p.index + 1;
        }
    } else {
        if (sealed(p.buffer))
            p.broken[p.index] = int32_t(le32(p.buffer));
        if (++p.index == brokenCount) {
            note("port %u: directory loaded", port + 1);
            p.directoryLoaded = !p.damaged;
            endJob(p, specDone);
            return;
        }
        next = firstBrokenFrame + p.index;
    }
    if (!queue(channel, next, portBuffer, kindRead))
        endJob(p, specError);
}

bool CardService::writeEntry(uint32_t channel, uint32_t index)
{
    const DirEntry& entry = ports[(channel >> 4) & 1].directory[index];
    uint8_t frame[MemoryCard::frameSize] = {};
    putLe32(frame, entry.state);
    putLe32(frame + 4, entry.size);
    putLe16(frame + 8, entry.next);
    std::memcpy(frame + 10, entry.name.data(), std::min<size_t>(entry.name.size(), nameField - 1));
    frame[MemoryCard::frameSize - 1] = checksum(frame);
    return writeNow(channel, index + 1, frame, true);
}

} // namespace qv
