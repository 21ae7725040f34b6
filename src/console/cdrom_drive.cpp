// The drive behind the CD-ROM controller: the motor, the head's seeks and where it is,
// and what each sector time of reading or playing does.
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/bytes.h"
#include "console/cd_audio_sink.h"
#include "console/cdrom.h"
#include "console/disc.h"

namespace qv {

namespace {

constexpr int32_t singleSpeedSector = 451584;
constexpr int32_t doubleSpeedSector = 225792;
constexpr int32_t spinUpTime = 33868800;
constexpr int32_t brakeSingle = 13863626;
constexpr int32_t brakeDouble = 25845878;
constexpr int64_t cyclesPerSecond = 33868800;

// Sectors in one revolution by the minute of disc time.
constexpr uint8_t perRevolution[75] = {8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13,
                                       13, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16,
                                       16, 16, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19,
                                       19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21};

// Runs a countdown that holds the drive still; false while it still holds, else the
// cycles left after it ended go on.
bool runOut(int32_t& countdown, int32_t& cycles)
{
    if (countdown <= 0)
        return true;
    if (countdown > cycles) {
        countdown -= cycles;
        return false;
    }
    cycles -= countdown;
    countdown = 0;
    return true;
}

} // namespace

int32_t CdRom::sectorsPerRevolution(uint32_t sector)
{
    const uint64_t minute = (uint64_t(sector) + 150) / 4500;
    return minute < 75 ? perRevolution[minute] : 22;
}

// How long a decoded block of XA audio plays: its samples per channel at its rate.
int32_t CdRom::xaPlayCycles(uint8_t coding)
{
    const bool stereo = (coding & 3) == 1;
    const bool halfRate = ((coding >> 2) & 3) == 1;
    const bool eightBit = ((coding >> 4) & 3) == 1;
    const int64_t samples = (eightBit ? 2016 : 4032) / (stereo ? 2 : 1);
    return int32_t(samples * cyclesPerSecond / (halfRate ? 18900 : 37800));
}

int32_t CdRom::sectorTime() const
{
    return doubleSpeed() ? doubleSpeedSector : singleSpeedSector;
}

void CdRom::spinUp()
{
    motorState = motorSpinningUp;
    motorCountdown = spinUpTime;
}

void CdRom::brake()
{
    motorState = motorBraking;
    motorCountdown = doubleSpeed() ? brakeDouble : brakeSingle;
}

void CdRom::restartXa()
{
    if (audio)
        audio->restartXa();
    xaLocked = false;
}

void CdRom::advanceDrive(int32_t n)
{
    if (motorState == motorSpinningUp || motorState == motorBraking) {
        motorCountdown -= n;
        if (motorCountdown <= 0) {
            motorCountdown = 0;
            if (motorState == motorSpinningUp) {
                motorState = motorOn;
                getIdHold = false;
                spinUpByMotorOn = false;
            } else {
                motorState = motorOff;
            }
        }
    }
    if (xaPlayTime > 0)
        xaPlayTime = std::max(0, xaPlayTime - n);
    if (soundMapEnd > 0) {
        soundMapEnd -= n;
        if (soundMapEnd <= 0) {
            soundMapEnd = 0;
            interruptFlags |= 0x08;
            updateIrq();
        }
    }
    if (!runOut(initBusy, n) || !runOut(speedChange, n))
        return;
    if (head == idle || motorState != motorOn)
        return;
    if (head == seeking) {
        seekLeft -= n;
        if (seekLeft > 0)
            return;
        n = -seekLeft;
        finishSeek();
    }
    if (head != reading && head != playing)
        return;
    sectorTimer -= n;
    stats.streamedCycles += uint64_t(n);
    ++stats.streamedTicks;
    while (sectorTimer <= 0 && (head == reading || head == playing)) {
        sectorTimer += sectorTime();
        if (head == reading)
            deliverSector();
        else
            playSector();
    }
}

int32_t CdRom::seekTime(uint32_t from, uint32_t to) const
{
    const int64_t p = sectorTime();
    const int64_t n = sectorsPerRevolution(from);
    int64_t time;
    const int64_t gate = from < uint64_t(n) ? 0 : int64_t(from) - n;
    if (to > from && to - from <= n) {
        time = p * std::max<int64_t>(to - from, 2); // reads up to the target
    } else if (to <= from && int64_t(to) >= gate) {
        time = p * std::max<int64_t>(int64_t(to) - gate, 1); // waits for it to come round
    } else {
        const int64_t d = to > from ? int64_t(to) - from : int64_t(from) - to;
        if (d < 7200) {
            const double r = std::clamp((double(from) + 150) / 4500, 1.0, 72.0);
            time = 330 - std::log(r) * 63.1333 > double(d) ? 1693440 : 3386880;
        } else {
            time = int64_t((0.34 * std::log(double(d)) / std::log(324000.0) + 0.05 + double(d) * 0.51 / 324000) *
                           double(cyclesPerSecond));
        }
    }
    return int32_t(std::min<int64_t>(time, INT32_MAX));
}

uint32_t CdRom::headPosition() const
{
    if (head == seeking) {
        if (motorState != motorOn || seekTotal <= 0)
            return seekStart;
        const double done = 1.0 - double(std::max(seekLeft, 0)) / double(seekTotal);
        int64_t t = int64_t(done * (double(seekTarget) - double(seekStart)));
        if (t == 0 && seekStart != seekTarget)
            t = seekTarget > seekStart ? 1 : -1;
        return uint32_t(std::max<int64_t>(0, int64_t(seekStart) + t));
    }
    if (head == reading || head == playing)
        return sectorSeen && lastSector != -1 ? uint32_t(lastSector) : seekTarget;
    if (motorState != motorOn)
        return headSector;
    // An idle head stays on its track and passes over one revolution of sectors.
    const int64_t h = headSector;
    const int64_t k = sectorsPerRevolution(headSector);
    const int64_t base = std::max<int64_t>(0, h + (getlocLValid ? 2 : 0) - k);
    const int64_t turns = int64_t((cycles - idleSince) / uint64_t(sectorTime()));
    return uint32_t(base + (turns + h - base) % k);
}

int32_t CdRom::startSeek(uint32_t target, After after)
{
    const uint32_t from = motorState == motorOn ? headPosition() : 0;
    if (motorState == motorOff || motorState == motorBraking)
        spinUp();
    head = seeking;
    afterSeek = after;
    seekAnswers = seekP = false;
    seekStart = from;
    seekTarget = target;
    seekLeft = seekTotal = std::max(1, seekTime(from, target));
    sectorSeen = false;
    getlocLValid = false;
    fastForward = 0;
    readySlot = -1;
    readyForData = -1;
    dataSlot = -1;
    emptyDataFifo();
    restartXa();
    return seekTotal;
}

void CdRom::finishSeek()
{
    headSector = nextSector = seekTarget;
    idleSince = cycles;
    const bool answers = seekAnswers;
    seekAnswers = false;
    if (seekTarget >= disc->sectorCount()) {
        stopActivity();
        schedule(driveEvent, 5, 0, 0x04, {0x04}, SlotKind::plain);
        return;
    }
    const Disc::Track* track = disc->trackAt(seekTarget);
    if (afterSeek == afterNothing) {
        head = idle;
        uint8_t raw[Disc::rawSectorSize];
        if (!seekP && track && !track->audio && disc->readSector(seekTarget, raw)) {
            std::copy_n(raw + 12, 8, getlocLHeader.begin());
            getlocLValid = true;
        }
        if (answers)
            schedule(secondResponse, 2, 0, 0, {}, SlotKind::plain);
        return;
    }
    if (afterSeek == afterRead && track && track->audio && !(mode & 0x01)) {
        stopActivity();
        schedule(driveEvent, 5, 0, 0x04, {0x04}, SlotKind::plain);
        return;
    }
    sectorSeen = false;
    head = afterSeek == afterRead ? reading : playing;
    sectorTimer = sectorTime();
}

void CdRom::stopActivity()
{
    idleSince = cycles;
    head = idle;
    fastForward = 0;
    seekAnswers = false;
}

void CdRom::endOfDisc(uint8_t statusBits)
{
    stopActivity();
    schedule(dataEvent, 4, 0, statusBits, {}, SlotKind::plain);
    brake();
    headSector = nextSector = 0;
}

void CdRom::deliverSector()
{
    if (nextSector >= disc->sectorCount()) {
        endOfDisc(0x20);
        return;
    }
    const uint32_t s = nextSector;
    lastSector = int32_t(s);
    headSector = s;
    sectorSeen = true;
    nextSector = s + 1;
    stats.lowestSector = std::min(stats.lowestSector, s);
    stats.highestSector = std::max(stats.highestSector, s);

    const Disc::Track* track = disc->trackAt(s);
    if (track && track->audio) {
        uint8_t raw[Disc::rawSectorSize];
        if ((mode & 0x01) && disc->readSector(s, raw)) {
            if (audio)
                audio->cdAudioSector(raw, doubleSpeed());
            ++stats.cdAudioSectors;
        }
        return;
    }

    const int32_t slotIndex = int32_t(nextSlot);
    nextSlot = (nextSlot + 1) % sectorSlots.size();
    SectorSlot& slot = sectorSlots[std::size_t(slotIndex)];
    slot.raw.fill(0);
    disc->readSector(s, slot.raw.data()); // a failed read leaves zeros
    slot.sector = int32_t(s);
    slot.whole = (sectorSize & 0x20) != 0;
    ++stats.dataSectors;
    std::copy_n(slot.raw.begin() + 12, 8, getlocLHeader.begin());
    getlocLValid = true;

    const std::array<uint8_t, 2352>& raw = slot.raw;
    const bool xaAudio = raw[15] == 2 && (raw[18] & 0x44) == 0x44;
    if (xaAudio && (mode & 0x40))
        takeXaSector(raw);
    if ((xaAudio && (mode & 0x48)) || (!(sectorSize & 0x20) && raw[15] != 1 && raw[15] != 2)) {
        ++stats.filteredSectors;
        return;
    }
    if (readySlot >= 0)
        ++stats.skippedSectors;
    readySlot = slotIndex;
    readyWhileUnacked = interruptType != 0;
}

// An XA audio sector read while XA-ADPCM is on: decoded when it belongs to the stream
// the drive is locked to (taking the lock when none is held).
void CdRom::takeXaSector(const std::array<uint8_t, 2352>& raw)
{
    const uint8_t file = raw[16];
    const uint8_t channel = raw[17];
    if ((mode & 0x08) && (file != filterFile || channel != filterChannel))
        return;
    if (!xaLocked && (channel != 0xFF || ((mode & 0x08) && filterChannel == 0xFF))) {
        xaLocked = true;
        xaLockFile = file;
        xaLockChannel = channel;
    }
    if (!xaLocked || file != xaLockFile || channel != xaLockChannel)
        return;
    const uint8_t coding = raw[19];
    xaPlayTime = xaPlayCycles(coding);
    ++stats.xaSectors;
    if (audio)
        audio->xaSector(raw.data() + 24, coding);
    if (raw[18] & 0x80)
        xaLocked = false;
}

void CdRom::playSector()
{
    if (nextSector >= disc->sectorCount()) {
        endOfDisc(0x80);
        return;
    }
    const uint32_t s = nextSector;
    const Disc::Track* track = disc->trackAt(s);
    const bool audioTrack = track && track->audio;
    if (audioTrack && playTrack == 0)
        playTrack = track->number;
    if ((mode & 0x02) && audioTrack && playTrack != 0 && playTrack != track->number) {
        stopActivity();
        schedule(dataEvent, 4, 0, 0x80, {}, SlotKind::plain);
        return;
    }
    std::array<uint8_t, 2352> raw{};
    if (!disc->readSector(s, raw.data()))
        raw.fill(0);
    lastSector = int32_t(s);
    headSector = s;
    sectorSeen = true;
    if (audioTrack) {
        if (audio)
            audio->cdAudioSector(raw.data(), doubleSpeed());
        ++stats.cdAudioSectors;
    }
    if ((mode & 0x04) && track)
        storeReport(s, raw, audioTrack);

    if (fastForward == 0) {
        nextSector = s + 1;
        return;
    }
    const int64_t first = disc->tracks().empty() ? 0 : disc->tracks().front().index1Sector;
    int64_t next = int64_t(s) + fastForward;
    if (next <= first) {
        next = first;
        fastForward = 0;
    }
    nextSector = uint32_t(next);
}

// The position report of a sector played with Report on: about ten a second.
void CdRom::storeReport(uint32_t s, const std::array<uint8_t, 2352>& raw, bool audioTrack)
{
    if (reportSkip > 0) {
        --reportSkip;
        return;
    }
    const uint32_t frame = (s + 150) % 75;
    const uint8_t tens = uint8_t(frame / 10);
    if (tens == lastReportedTens)
        return;
    lastReportedTens = tens;
    const uint32_t seconds = (s + 150) / 75 % 60;
    int32_t peak = 0;
    if (audioTrack) {
        for (std::size_t pair = 0; pair < 588; ++pair) {
            const std::size_t at = pair * 4 + (seconds % 2 ? 2 : 0);
            const int16_t sample = int16_t(le16(&raw[at]));
            peak = std::max<int32_t>(peak, sample);
        }
    }
    const std::array<uint8_t, 8> position = subchannelPosition(s);
    std::vector<uint8_t> built = {statusByte(), position[0], position[1]};
    if (position[7] & 0x10)
        built.insert(built.end(), {position[2], uint8_t(position[3] | 0x80), position[4]});
    else
        built.insert(built.end(), {position[5], position[6], position[7]});
    built.push_back(uint8_t(peak & 0xFF));
    built.push_back(uint8_t((seconds & 1) << 7 | ((peak >> 8) & 0x7F)));
    if (interruptType == 0 && !commandWaiting) {
        report = std::move(built);
        ++stats.reportsStored;
    }
}

} // namespace qv
