// The CD-ROM controller's command set: parameters, refusals, first answers and the
// later answers each command schedules.
#include <algorithm>
#include <cstring>

#include "console/cd_audio_sink.h"
#include "console/cdrom.h"
#include "console/disc.h"

namespace qv {

namespace {

enum Command : uint8_t {
    cmdGetStat = 0x01,
    cmdSetloc,
    cmdPlay,
    cmdForward,
    cmdBackward,
    cmdReadN,
    cmdMotorOn,
    cmdStop,
    cmdPause,
    cmdInit,
    cmdMute,
    cmdDemute,
    cmdSetfilter,
    cmdSetmode,
    cmdGetparam,
    cmdGetlocL,
    cmdGetlocP,
    cmdSetSession,
    cmdGetTN,
    cmdGetTD,
    cmdSeekL,
    cmdSeekP,
    cmdTest = 0x19,
    cmdGetID,
    cmdReadS,
    cmdReset,
    cmdGetQ,
    cmdReadTOC
};

constexpr uint8_t errorParameter = 0x10;
constexpr uint8_t errorCount = 0x20;
constexpr uint8_t errorCommand = 0x40;
constexpr uint8_t errorNotNow = 0x80;

constexpr int32_t motorOnAnswer = 400000;
constexpr int32_t stopAnswerIdle = 7547;
constexpr int32_t pauseAnswerIdle = 7666;
constexpr int32_t sessionAnswer = 16934400;
constexpr int32_t tocAnswer = 16934400;
constexpr int32_t getIdAnswer = 18944;
constexpr int32_t resetHoldTime = 4233600;
constexpr int32_t initFloor = 4000000;
constexpr int32_t speedDownExtra = 23708160;
constexpr int32_t toDoubleTime = 20321280;
constexpr int32_t toSingleTime = 23708160;
constexpr int32_t getQMissing = 203212800;
constexpr int32_t getQExtra = 451584;

bool validBcd(uint8_t b)
{
    return (b & 0x0F) < 10 && b < 0xA0;
}

uint8_t fromBcd(uint8_t b)
{
    return uint8_t((b >> 4) * 10 + (b & 0x0F));
}

uint8_t toBcd(uint32_t value)
{
    return uint8_t((value / 10 % 10) << 4 | value % 10);
}

// Minute, second and frame of a count of sectors, in BCD.
void msf(uint32_t sectors, uint8_t* out)
{
    out[0] = toBcd(sectors / 4500);
    out[1] = toBcd(sectors / 75 % 60);
    out[2] = toBcd(sectors % 75);
}

bool needsDisc(uint8_t command)
{
    switch (command) {
    case cmdPlay:
    case cmdForward:
    case cmdBackward:
    case cmdReadN:
    case cmdMotorOn:
    case cmdGetlocP:
    case cmdSetSession:
    case cmdGetTN:
    case cmdGetTD:
    case cmdSeekL:
    case cmdSeekP:
    case cmdGetID:
    case cmdReadS:
    case cmdGetQ:
    case cmdReadTOC: return true;
    default: return false;
    }
}

bool countFits(uint8_t command, std::size_t count)
{
    switch (command) {
    case cmdSetloc: return count == 3;
    case cmdPlay: return count <= 1;
    case cmdSetfilter:
    case cmdGetQ: return count == 2;
    case cmdSetmode:
    case cmdSetSession:
    case cmdGetTD: return count == 1;
    case cmdTest: return count >= 1;
    case cmdReset: return true;
    default: return count == 0;
    }
}

// The last track of that number, or null.
const Disc::Track* trackNumbered(const Disc& disc, uint32_t number)
{
    const Disc::Track* found = nullptr;
    for (const Disc::Track& track : disc.tracks())
        if (track.number == number)
            found = &track;
    return found;
}

} // namespace

void CdRom::executeCommand(uint8_t command, const std::vector<uint8_t>& given)
{
    if (command == 0x00 || command == 0x17 || command == 0x18 || command >= 0x1F) {
        ++stats.refusedCommands;
        stats.lastRefused = command;
        if (command != 0x1F && !(command >= 0x50 && command <= 0x57))
            params.clear();
        respondError(errorCommand);
        return;
    }
    params.clear();
    if (!countFits(command, given.size())) {
        respondError(errorCount);
        return;
    }
    if (needsDisc(command) && (!disc->present() || lid)) {
        respondError(errorNotNow);
        return;
    }

    switch (command) {
    case cmdGetStat:
        ackStatus();
        if (lid)
            lidSeenByGetStat = true;
        else if (disc->present())
            shellOpen = false;
        return;
    case cmdSetloc: {
        if (!validBcd(given[0]) || !validBcd(given[1]) || !validBcd(given[2]) || given[1] >= 0x60 || given[2] >= 0x75) {
            respondError(errorParameter);
            return;
        }
        const int64_t sector = int64_t(fromBcd(given[0])) * 4500 + fromBcd(given[1]) * 75 + fromBcd(given[2]) - 150;
        setlocTarget = uint32_t(std::max<int64_t>(sector, 0));
        setlocPending = true;
        ackStatus();
        return;
    }
    case cmdPlay: play(given); return;
    case cmdForward:
    case cmdBackward:
        if (head != playing || !sectorSeen) {
            respondError(errorNotNow);
            return;
        }
        ackStatus();
        fastForward = command == cmdForward ? std::max(fastForward, 0) + 4 : std::min(fastForward, 0) - 4;
        fastForward = std::clamp(fastForward, -12, 12);
        return;
    case cmdReadN:
    case cmdReadS: read(); return;
    case cmdMotorOn:
        if (statusByte() & 0x02) {
            respondError(errorCount);
            return;
        }
        ackStatus();
        cancelSecondResponse();
        if (motorState == motorOff)
            spinUp();
        spinUpByMotorOn = true;
        getIdHold = false;
        schedule(secondResponse, 2, motorOnAnswer, 0, {}, SlotKind::needsDisc);
        return;
    case cmdStop: stop(); return;
    case cmdPause: pause(); return;
    case cmdInit:
        if (initPending)
            return;
        init();
        return;
    case cmdMute:
    case cmdDemute:
        muted = command == cmdMute;
        sendVolumes();
        ackStatus();
        return;
    case cmdSetfilter:
        filterFile = given[0];
        filterChannel = given[1];
        xaLocked = false;
        ackStatus();
        return;
    case cmdSetmode: setMode(given[0]); return;
    case cmdGetparam: respond({statusByte(), mode, 0x00, filterFile, filterChannel}); return;
    case cmdGetlocL: getlocL(); return;
    case cmdGetlocP: {
        const std::array<uint8_t, 8> position = subchannelPosition(headPosition());
        respond({position.begin(), position.end()});
        return;
    }
    case cmdSetSession:
        if (head == reading || head == playing) {
            respondError(errorNotNow);
            return;
        }
        if (given[0] == 0) {
            respondError(errorParameter);
            return;
        }
        ackStatus();
        cancelSecondResponse();
        stopActivity();
        if (given[0] == 1)
            schedule(secondResponse, 2, sessionAnswer, 0, {}, SlotKind::plain);
        else
            schedule(secondResponse, 5, sessionAnswer, 0x04, {0x40}, SlotKind::plain);
        return;
    case cmdGetTN: {
        const std::vector<Disc::Track>& tracks = disc->tracks();
        const uint8_t first = tracks.empty() ? 0 : tracks.front().number;
        const uint8_t last = tracks.empty() ? 0 : tracks.back().number;
        respond({statusByte(), toBcd(first), toBcd(last)});
        return;
    }
    case cmdGetTD: getTd(given[0]); return;
    case cmdSeekL:
    case cmdSeekP:
        ackStatus();
        cancelSecondResponse();
        dropPendingData();
        setlocPending = false;
        startSeek(setlocTarget, afterNothing);
        seekAnswers = true;
        seekP = command == cmdSeekP;
        return;
    case cmdTest: test(given); return;
    case cmdGetID: getId(); return;
    case cmdReset:
        ackStatus();
        resetDrive();
        headSector = nextSector = 0;
        resetHold = resetHoldTime;
        return;
    case cmdGetQ: getQ(given[0], given[1]); return;
    case cmdReadTOC:
        ackStatus();
        cancelSecondResponse();
        stopActivity();
        headSector = nextSector = 0;
        schedule(secondResponse, 2, tocAnswer, 0, {}, SlotKind::needsDisc);
        return;
    default: return;
    }
}

void CdRom::play(const std::vector<uint8_t>& given)
{
    const uint8_t track = given.empty() ? 0 : fromBcd(given[0]);
    ackStatus();
    const uint32_t current = head == seeking ? seekTarget : nextSector;
    if (track == 0 && (head == playing || (head == seeking && afterSeek == afterPlay)) &&
        (!setlocPending || setlocTarget == current)) {
        setlocPending = false;
        fastForward = 0;
        return;
    }
    cancelSecondResponse();
    uint32_t start = headPosition();
    if (track != 0) {
        if (const Disc::Track* numbered = trackNumbered(*disc, track)) {
            start = numbered->index1Sector;
            playTrack = numbered->number;
        } else if (const Disc::Track* under = disc->trackAt(start)) {
            start = under->index1Sector;
            playTrack = under->number;
        }
    } else {
        if (setlocPending)
            start = setlocTarget;
        playTrack = 0;
    }
    setlocPending = false;
    fastForward = 0;
    reportSkip = 60;
    lastReportedTens = 0xFF;
    startSeek(start, afterPlay);
}

void CdRom::read()
{
    const std::vector<Disc::Track>& tracks = disc->tracks();
    if (!tracks.empty() && tracks.front().audio && !(mode & 0x01)) {
        respondError(errorCommand);
        return;
    }
    ackStatus();
    const uint32_t current = head == seeking ? seekTarget : nextSector;
    if ((head == reading || (head == seeking && afterSeek == afterRead)) &&
        (!setlocPending || setlocTarget == current)) {
        setlocPending = false;
        return;
    }
    cancelSecondResponse();
    readySlot = -1;
    dataEvent = Slot{};
    emptyDataFifo();
    if (setlocPending) {
        setlocPending = false;
        startSeek(setlocTarget, afterRead);
    } else if (head == seeking) {
        afterSeek = afterRead;
    } else {
        startSeek(headPosition(), afterRead);
    }
}

void CdRom::pause()
{
    if (head == seeking || ((head == reading || head == playing) && !sectorSeen)) {
        respondError(errorNotNow);
        return;
    }
    ackStatus();
    const Activity was = head;
    const int32_t timer = std::max(0, sectorTimer);
    const uint32_t position = headPosition();
    cancelSecondResponse();
    dropPendingData();
    stopActivity();
    restartXa();
    int64_t delay = pauseAnswerIdle;
    if (was != idle) {
        const int64_t n = sectorsPerRevolution(position);
        const int64_t p = sectorTime();
        const int64_t floor = doubleSpeed() ? 1066874 : 2157295;
        delay = std::max(floor, (n - (was == reading ? 2 : 0)) * p - (p - timer));
    }
    schedule(secondResponse, 2, delay, 0, {}, SlotKind::needsDisc);
}

void CdRom::stop()
{
    cancelSecondResponse();
    dropPendingData();
    stopActivity();
    headSector = nextSector = 0;
    lastSector = -1;
    getlocLValid = false;
    ackStatus();
    getIdHold = false;
    spinUpByMotorOn = false;
    int64_t delay = stopAnswerIdle;
    if (motorState == motorSpinningUp || motorState == motorOn) {
        brake();
        delay = motorCountdown;
    }
    schedule(secondResponse, 2, delay, 0, {}, SlotKind::stop);
    stopPending = true;
}

void CdRom::init()
{
    ackStatus();
    const uint32_t from = headPosition();
    const bool wasDouble = doubleSpeed();
    resetDrive();
    int64_t time = from != 0 ? seekTime(from, 0) : 0;
    if (wasDouble)
        time += speedDownExtra;
    if (motorState == motorSpinningUp)
        time += motorCountdown;
    time = std::max<int64_t>(time, initFloor);
    headSector = nextSector = 0;
    schedule(secondResponse, 2, time, 0, {}, SlotKind::init);
    initPending = true;
    initBusy = int32_t(std::min<int64_t>(time, INT32_MAX));
}

void CdRom::resetDrive()
{
    stopActivity();
    cancelSecondResponse();
    dropPendingData();
    readyForData = dataSlot = -1;
    emptyDataFifo();
    params.clear();
    setlocPending = false;
    muted = false;
    sendVolumes();
    restartXa();
    mode = 0x20;
    sectorSize = 0x20;
    speedChange = 0;
    initBusy = 0;
    shellOpen = !disc->present() || lid;
    lastSector = -1;
    if (disc->present() && !lid && (motorState == motorOff || motorState == motorBraking))
        spinUp();
}

void CdRom::setMode(uint8_t value)
{
    if (stopPending)
        cancelSecondResponse();
    const uint8_t old = mode;
    mode = value;
    if (!(value & 0x10))
        sectorSize = value & 0x20;
    if ((old ^ value) & 0x80) {
        const int32_t time = (value & 0x80) ? toDoubleTime : toSingleTime;
        speedChange = speedChange > 0 && speedChange >= time / 4 ? 0 : time;
    }
    ackStatus();
}

void CdRom::getlocL()
{
    if (!getlocLValid || !disc->present() || lid) {
        respondError(errorNotNow);
        return;
    }
    if (head == idle && motorState == motorOn) {
        const uint32_t position = headPosition();
        const Disc::Track* track = disc->trackAt(position);
        uint8_t raw[Disc::rawSectorSize];
        if (track && !track->audio && disc->readSector(position, raw) && (raw[15] == 1 || raw[15] == 2))
            std::copy_n(raw + 12, 8, getlocLHeader.begin());
    }
    respond({getlocLHeader.begin(), getlocLHeader.end()});
}

std::array<uint8_t, 8> CdRom::subchannelPosition(uint32_t sector) const
{
    std::array<uint8_t, 8> out{};
    msf(sector + 150, &out[5]);
    if (const Disc::Track* track = disc->trackAt(sector)) {
        out[0] = toBcd(track->number);
        out[1] = sector >= track->index1Sector ? 1 : 0;
        const uint32_t distance = sector >= track->index1Sector ? sector - track->index1Sector
                                                                : track->index1Sector - sector;
        msf(distance, &out[2]);
    } else {
        out[0] = 0xAA;
        out[1] = 0x01;
        msf(sector >= disc->sectorCount() ? sector - disc->sectorCount() : 0, &out[2]);
    }
    return out;
}

void CdRom::getTd(uint8_t track)
{
    if (!validBcd(track)) {
        respondError(errorParameter);
        return;
    }
    uint32_t sector = disc->sectorCount();
    if (track != 0) {
        const Disc::Track* numbered = trackNumbered(*disc, fromBcd(track));
        if (!numbered) {
            respondError(errorParameter);
            return;
        }
        sector = numbered->index1Sector;
    }
    uint8_t time[3];
    msf(sector + 150, time);
    respond({statusByte(), time[0], time[1]});
}

void CdRom::getQ(uint8_t adr, uint8_t point)
{
    ackStatus();
    cancelSecondResponse();
    const std::vector<Disc::Track>& tracks = disc->tracks();
    std::vector<uint8_t> entries;
    const auto add = [&](const Disc::Track& track, std::initializer_list<uint8_t> last) {
        entries.insert(entries.end(), {uint8_t(track.audio ? 0x01 : 0x41), 0x00, point, 0, 0, 0, 0});
        entries.insert(entries.end(), last);
    };
    if ((adr & 0x0F) == 1 && !tracks.empty()) {
        if (point == 0xA0) {
            add(tracks.front(), {toBcd(tracks.front().number), uint8_t(tracks.front().audio ? 0x00 : 0x20), 0x00});
        } else if (point == 0xA1) {
            add(tracks.back(), {toBcd(tracks.back().number), 0x00, 0x00});
        } else if (point == 0xA2) {
            uint8_t end[3];
            msf(disc->sectorCount() + 150, end);
            add(tracks.back(), {end[0], end[1], end[2]});
        } else if (point < 0xA0 && validBcd(point)) {
            for (const Disc::Track& track : tracks) {
                if (track.number != fromBcd(point))
                    continue;
                uint8_t start[3];
                msf(track.index1Sector + 150, start);
                add(track, {start[0], start[1], start[2]});
            }
        }
    }
    if (entries.empty()) {
        schedule(secondResponse, 5, getQMissing, 0x01, {0x80}, SlotKind::plain);
        return;
    }
    entries.push_back(0x00);
    schedule(secondResponse, 2, int64_t(seekTime(headPosition(), 0)) + getQExtra, 0, entries, SlotKind::plain, false);
}

void CdRom::getId()
{
    if (getIdHold) {
        respondError(errorNotNow);
        return;
    }
    ackStatus();
    cancelSecondResponse();
    const int64_t delay = getIdAnswer + (motorState == motorSpinningUp ? motorCountdown : 0);
    const std::vector<Disc::Track>& tracks = disc->tracks();
    if (tracks.empty() || tracks.front().audio) {
        schedule(secondResponse, 5, delay, 0x08, {0x90, 0, 0, 0, 0, 0, 0}, SlotKind::plain);
        return;
    }
    uint8_t raw[Disc::rawSectorSize];
    const uint8_t type = disc->readSector(16, raw) && raw[15] == 2 ? 0x20 : 0x00;
    static constexpr char letters[] = {0, 'A', 'I', 'E'};
    const int32_t region = disc->region();
    if (region >= Disc::regionAmerica && region <= Disc::regionEurope)
        schedule(secondResponse, 2, delay, 0, {0x00, type, 0x00, 'S', 'C', 'E', uint8_t(letters[region])},
                 SlotKind::plain);
    else
        schedule(secondResponse, 5, delay, 0x08, {0x80, type, 0, 0, 0, 0, 0}, SlotKind::plain);
}

void CdRom::test(const std::vector<uint8_t>& given)
{
    const uint8_t sub = given[0];
    const auto text = [&](const char* s) { respond({s, s + std::strlen(s)}); };
    if (sub <= 0x04 || (sub >= 0x10 && sub <= 0x1A) || sub == 0x50 || sub == 0x72 || sub == 0x74 || sub == 0x76) {
        ackStatus();
    } else if (sub == 0x05) {
        const uint8_t known = disc->region() != Disc::regionNone ? 1 : 0;
        respond({known, known});
    } else if (sub == 0x20) {
        if (disc->region() == Disc::regionJapan)
            respond({0x96, 0x09, 0x12, 0xC2});
        else
            respond({0x97, 0x01, 0x10, 0xC2});
    } else if (sub == 0x21) {
        respond({uint8_t((lid ? 2 : 0) | (motorState == motorOff ? 1 : 0))});
    } else if (sub == 0x22) {
        const int32_t region = disc->region();
        text(region == Disc::regionJapan ? "for Japan" : region == Disc::regionEurope ? "for Europe" : "for U/C");
    } else if (sub == 0x23 || sub == 0x24) {
        text("CXD2545Q");
    } else if (sub == 0x25) {
        text("CXD1815Q");
    } else if (sub == 0x51) {
        respond({statusByte(), 0x00, 0x00});
    } else if (sub == 0x60) {
        if (given.size() >= 3)
            respond({0x00});
        else
            respondError(errorCount);
    } else if (sub == 0x71 || sub == 0x73) {
        respond({0x00});
    } else if (sub == 0x75) {
        respond({0x00, 0x00, 0x00, 0x00});
    } else {
        respondError(errorParameter);
    }
}

} // namespace qv
