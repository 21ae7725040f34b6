#include "console/cdrom.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "console/cd_audio_sink.h"
#include "console/disc.h"

namespace qv {

namespace {

constexpr int32_t longCommandDelay = 81102; // Init and ReadTOC
constexpr int32_t commandDelay = 25000;
constexpr int32_t commandDelayWithoutDisc = 15000;
constexpr int32_t acknowledgeGap = 13548;
constexpr int32_t heldCommandDelay = 8192;
constexpr std::size_t soundMapBlock = 2304;
constexpr std::size_t logLength = 256;

const char* const motorNames[] = {"off", "spinning up", "on", "braking"};
const char* const activityNames[] = {"idle", "seeking", "reading", "playing"};

} // namespace

CdRom::CdRom(Disc& disc) : disc(&disc)
{
    reset();
}

void CdRom::connect(Spu* unit, const uint64_t* frames)
{
    spu = unit;
    frameCounter = frames;
}

void CdRom::reset()
{
    settle();
    index = 0;
    params.clear();
    response.fill(0);
    responseLength = responseRead = 0;
    responseAvailable = false;
    data.fill(0);
    dataRead = dataLength = 0;
    dataSlot = -1;
    interruptType = interruptFlags = 0;
    interruptEnable = 0x1F;
    commandWaiting = false;
    commandCountdown = commandBaseDelay = ackGap = resetHold = 0;
    soundMapOn = false;
    soundMap.clear();
    soundMapEnd = 0;
    pendingVolumes = appliedVolumes = {0x80, 0, 0x80, 0};
    xaMute = muted = false;
    mode = sectorSize = filterFile = filterChannel = 0;
    secondResponse = driveEvent = dataEvent = Slot{};
    motorState = motorOn;
    motorCountdown = 0;
    head = idle;
    headSector = nextSector = 0;
    setlocPending = false;
    lastSector = -1;
    reportSkip = 0;
    lastReportedTens = 0xFF;
    sectorSlots = {};
    nextSlot = 0;
    readySlot = readyForData = -1;
    restartXa();
}

uint8_t CdRom::statusByte() const
{
    uint8_t status = 0;
    if (motorState == motorOn || motorState == motorBraking || (motorState == motorSpinningUp && spinUpByMotorOn))
        status |= 0x02;
    if (shellOpen)
        status |= 0x10;
    if (head == seeking)
        status |= 0x40;
    else if (head == reading)
        status |= sectorSeen ? 0x20 : 0x40;
    else if (head == playing)
        status |= sectorSeen ? 0x80 : 0x40;
    return status;
}

uint8_t CdRom::readRegister(uint32_t port)
{
    // A look that changes nothing leaves the next event where it was.
    if (showsState(port))
        catchUp();
    else
        settle();
    switch (port & 3) {
    case 0: {
        uint8_t status = index;
        if (xaPlayTime > 0)
            status |= 0x04;
        if (params.empty())
            status |= 0x08;
        if (params.size() < 16)
            status |= 0x10;
        if (responseAvailable)
            status |= 0x20;
        if (dataRead < dataLength || (soundMapOn && soundMap.size() < soundMapBlock))
            status |= 0x40;
        if (commandWaiting)
            status |= 0x80;
        return status;
    }
    case 1: {
        const uint8_t value = response[responseRead];
        if (responseRead + 1 >= responseLength)
            responseAvailable = false;
        responseRead = (responseRead + 1) & 15;
        return value;
    }
    case 2: return nextDataByte();
    default:
        if (index & 1)
            return uint8_t(interruptFlags | interruptType | 0xE0);
        return uint8_t(interruptEnable | 0xE0);
    }
}

uint8_t CdRom::nextDataByte()
{
    if (dataRead < dataLength)
        return data[dataRead++];
    if (dataLength == 0)
        return 0;
    // Past the end the FIFO repeats a byte near its end, as the hardware does.
    return data[dataLength <= 2048 ? dataLength - 8 : dataLength - 4];
}

uint32_t CdRom::dmaRead()
{
    settle();
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= uint32_t(nextDataByte()) << (8 * i);
    return word;
}

void CdRom::writeRegister(uint32_t port, uint8_t value)
{
    // The index only chooses the registers the other ports reach.
    if ((port & 3) == 0) {
        catchUp();
        index = value & 3;
        return;
    }
    settle();
    switch ((port & 3) << 2 | index) {
    case 1 << 2 | 0: writeCommand(value); return;
    case 1 << 2 | 1: soundMapByte(value); return;
    case 1 << 2 | 2: soundMapCoding = value; return;
    case 1 << 2 | 3: pendingVolumes[2] = value; return;
    case 2 << 2 | 0:
        if (params.size() >= 16)
            params.erase(params.begin());
        params.push_back(value);
        return;
    case 2 << 2 | 1:
        interruptEnable = value & 0x1F;
        updateIrq();
        return;
    case 2 << 2 | 2: pendingVolumes[0] = value; return;
    case 2 << 2 | 3: pendingVolumes[3] = value; return;
    case 3 << 2 | 0: writeRequest(value); return;
    case 3 << 2 | 1: acknowledge(value); return;
    case 3 << 2 | 2: pendingVolumes[1] = value; return;
    default: applyVolumes(value); return;
    }
}

void CdRom::writeCommand(uint8_t command)
{
    int32_t base = commandDelayWithoutDisc;
    if (command == 0x0A || command == 0x1E)
        base = longCommandDelay;
    else if (disc->present() && !lid)
        base = commandDelay;
    // A command written over a waiting one replaces it and is timed from the first write.
    commandCountdown = commandWaiting ? std::max(1, commandCountdown - commandBaseDelay + base) : base;
    commandBaseDelay = base;
    commandByte = command;
    commandWaiting = true;
}

void CdRom::emptyDataFifo()
{
    dataRead = dataLength = 0;
}

void CdRom::writeRequest(uint8_t value)
{
    if (value & 0x80) {
        if (!(dataRead < dataLength && dataSlot == readyForData)) {
            emptyDataFifo();
            dataSlot = readyForData;
            if (readyForData >= 0) {
                const SectorSlot& slot = sectorSlots[std::size_t(readyForData)];
                const uint8_t* raw = slot.raw.data();
                if (!slot.whole) {
                    std::copy_n(raw + (raw[15] == 1 ? 16 : 24), 2048, data.begin());
                    dataLength = 2048;
                } else if (raw[15] == 1) {
                    std::copy_n(raw + 12, 4, data.begin());
                    std::fill_n(data.begin() + 4, 8, 0);
                    std::copy_n(raw + 16, 2048, data.begin() + 12);
                    dataLength = 2060;
                } else {
                    std::copy_n(raw + 12, 2340, data.begin());
                    dataLength = 2340;
                }
            }
        }
    } else {
        emptyDataFifo();
    }
    if (value & 0x20) {
        soundMapOn = (value & 0x40) != 0;
        soundMap.clear();
        interruptFlags |= 0x10;
        updateIrq();
    } else {
        soundMapOn = false;
    }
}

void CdRom::acknowledge(uint8_t value)
{
    const uint8_t before = interruptType;
    interruptType &= uint8_t(~value & 7);
    if (before != 0 && interruptType == 0) {
        ackGap = acknowledgeGap;
        if (before == 1) {
            ++stats.int1Acks;
            const uint64_t wait = cycles - responseTime;
            const uint64_t sector = uint64_t(sectorTime());
            if (wait > sector)
                ++stats.int1AcksLate;
            if (wait > 2 * sector)
                ++stats.int1AcksVeryLate;
            stats.longestInt1Wait = std::max(stats.longestInt1Wait, wait);
        }
    }
    interruptFlags &= uint8_t(~(value & 0x18));
    if (value & 0x20) {
        soundMapOn = false;
        soundMap.clear();
        soundMapEnd = 0;
    }
    if (value & 0x40)
        params.clear();
    if (value & 0x80) {
        params.clear();
        response.fill(0);
        responseLength = responseRead = 0;
        responseAvailable = false;
        interruptType = 0;
        emptyDataFifo();
        interruptFlags = 0;
        soundMapOn = false;
        soundMap.clear();
        soundMapEnd = 0;
    }
    updateIrq();
}

void CdRom::soundMapByte(uint8_t value)
{
    if (!soundMapOn || soundMap.size() >= soundMapBlock)
        return;
    soundMap.push_back(value);
    if (soundMap.size() < soundMapBlock)
        return;
    soundMapOn = false;
    xaPlayTime = xaPlayCycles(soundMapCoding);
    ++stats.xaSectors;
    if (audio)
        audio->xaSector(soundMap.data(), soundMapCoding);
    soundMapEnd = std::max(1, xaPlayTime);
    interruptFlags = uint8_t((interruptFlags & ~0x08) | 0x10);
    updateIrq();
}

void CdRom::applyVolumes(uint8_t value)
{
    xaMute = (value & 0x01) != 0;
    if (value & 0x20)
        appliedVolumes = pendingVolumes;
    sendVolumes();
}

void CdRom::sendVolumes()
{
    if (audio)
        audio->setCdVolume(appliedVolumes.data(), muted, xaMute);
}

void CdRom::updateIrq()
{
    const bool high = ((interruptFlags | interruptType) & interruptEnable) != 0;
    if (high && !line)
        edge = true;
    line = high;
}

void CdRom::tick(uint32_t count, uint16_t& interruptBits)
{
    owed += count;
    if (owed < due)
        return;
    const uint64_t n = owed;
    owed = 0;
    run(n, interruptBits);
    interruptBits |= heldBits;
    heldBits = 0;
    due = cyclesUntilDue();
}

void CdRom::settle()
{
    catchUp();
    due = 0;
}

// The cycles counted fall short of the next event, so running them leaves it where it was.
void CdRom::catchUp()
{
    if (!owed)
        return;
    const uint64_t n = owed;
    owed = 0;
    due -= n;
    run(n, heldBits);
}

uint64_t CdRom::cyclesUntilDue() const
{
    if (edge)
        return 0;
    const bool answerWaiting = !report.empty() || readySlot >= 0;
    uint64_t next = UINT32_MAX;
    auto countdown = [&next](int32_t left) {
        if (left > 0)
            next = std::min<uint64_t>(next, uint64_t(left));
    };
    // A command waits out its delay once the answer before it is acknowledged; until then
    // its countdown is held, which no tick of any length changes.
    if (commandWaiting && interruptType == 0) {
        if (commandCountdown <= 0 && resetHold <= 0)
            return 0;
        countdown(commandCountdown);
    }
    for (const Slot* slot : {&secondResponse, &driveEvent, &dataEvent}) {
        if (!slot->armed)
            continue;
        if (slot->ready || slot->delay <= 0) {
            if (interruptType == 0 || !slot->ready)
                return 0;
            continue;
        }
        countdown(slot->delay);
    }
    if (interruptType == 0 && answerWaiting)
        return 0;
    // The drive's first tick after the motor settles counts the whole tick against the
    // head, so that tick is not put together with others.
    if (motorState == motorSpinningUp || motorState == motorBraking) {
        if (motorCountdown <= 0 || head != idle)
            return 0;
        countdown(motorCountdown);
    }
    countdown(xaPlayTime);
    countdown(soundMapEnd);
    countdown(ackGap);
    countdown(resetHold);
    countdown(initBusy);
    countdown(speedChange);
    if (head == seeking)
        next = std::min<uint64_t>(next, uint64_t(std::max<int32_t>(seekLeft, 0)));
    else if (head == reading || head == playing)
        next = std::min<uint64_t>(next, uint64_t(std::max<int32_t>(sectorTimer, 0)));
    return next;
}

void CdRom::run(uint64_t count, uint16_t& interruptBits)
{
    const int32_t n = int32_t(std::min<uint64_t>(count, INT32_MAX));
    cycles += count;
    advanceDrive(n);
    if (ackGap > 0)
        ackGap = std::max(0, ackGap - n);
    if (resetHold > 0)
        resetHold = std::max(0, resetHold - n);
    if (commandWaiting) {
        if (interruptType != 0)
            commandCountdown = std::max(heldCommandDelay, commandCountdown);
        else
            commandCountdown -= n;
    }
    for (Slot* slot : {&secondResponse, &driveEvent, &dataEvent}) {
        if (slot->armed && !slot->ready) {
            slot->delay -= n;
            slot->ready = slot->delay <= 0;
        }
    }
    if (interruptType == 0)
        deliver();
    if (edge) {
        edge = false;
        interruptBits |= 0x04;
        ++stats.interruptEdges;
    }
}

void CdRom::deliver()
{
    if (commandWaiting) {
        if (commandCountdown <= 0 && resetHold <= 0)
            startCommand();
        return;
    }
    if (ackGap > 0)
        return;
    if (!report.empty()) {
        setResponse(1, report);
        report.clear();
        return;
    }
    if (readySlot >= 0) {
        const SectorSlot& slot = sectorSlots[std::size_t(readySlot)];
        if (readyWhileUnacked && (mode & 0x08) && (slot.raw[16] != filterFile || slot.raw[17] != filterChannel)) {
            ++stats.filteredSectors;
            readySlot = -1;
        } else {
            readyForData = readySlot;
            readySlot = -1;
            setResponse(1, {uint8_t(statusByte() | ((mode & 0x10) ? 0x08 : 0))});
            return;
        }
    }
    for (Slot* slot : {&secondResponse, &driveEvent, &dataEvent}) {
        if (slot->armed && slot->ready) {
            deliverSlot(*slot);
            return;
        }
    }
}

void CdRom::deliverSlot(Slot& slot)
{
    const Slot taken = std::move(slot);
    slot = Slot{};
    if (taken.kind == SlotKind::init)
        initPending = false;
    if (taken.kind == SlotKind::stop)
        stopPending = false;
    if (taken.kind != SlotKind::plain && (!disc->present() || lid)) {
        setResponse(5, {uint8_t(statusByte() | 0x01), 0x08});
        return;
    }
    std::vector<uint8_t> bytes;
    if (taken.statusFirst)
        bytes.push_back(uint8_t(statusByte() | taken.statusBits));
    bytes.insert(bytes.end(), taken.bytes.begin(), taken.bytes.end());
    setResponse(taken.type, bytes);
}

void CdRom::setResponse(uint8_t type, const std::vector<uint8_t>& bytes)
{
    response.fill(0);
    responseLength = uint8_t(std::min<std::size_t>(bytes.size(), 16));
    std::copy_n(bytes.begin(), responseLength, response.begin());
    responseRead = 0;
    responseAvailable = responseLength > 0;
    interruptType = type & 7;
    responseTime = cycles;
    updateIrq();
}

void CdRom::startCommand()
{
    commandWaiting = false;
    const std::vector<uint8_t> given = params;
    ++stats.commands;
    ++perCommand[commandByte];
    firstType = 0;
    firstBytes.clear();
    executeCommand(commandByte, given);
    if (firstType != 0)
        setResponse(firstType, firstBytes);

    LogEntry entry;
    entry.frame = frameCounter ? *frameCounter : 0;
    entry.cycle = cycles;
    entry.command = commandByte;
    entry.parameterCount = uint8_t(std::min<std::size_t>(given.size(), 4));
    std::copy_n(given.begin(), entry.parameterCount, entry.parameters);
    entry.setlocTarget = setlocTarget;
    entry.position = head == seeking ? seekTarget : nextSector;
    entry.reading = head == reading || (head == seeking && afterSeek == afterRead);
    log.push_back(entry);
    if (log.size() > logLength)
        log.pop_front();
}

void CdRom::respond(std::vector<uint8_t> bytes)
{
    firstType = 3;
    firstBytes = std::move(bytes);
}

void CdRom::ackStatus()
{
    respond({statusByte()});
}

void CdRom::respondError(uint8_t code)
{
    firstType = 5;
    firstBytes = {uint8_t(statusByte() | 0x01), code};
}

void CdRom::schedule(Slot& slot, uint8_t type, int64_t delay, uint8_t statusBits, std::vector<uint8_t> bytes,
                     SlotKind kind, bool statusFirst)
{
    slot.armed = true;
    slot.delay = int32_t(std::clamp<int64_t>(delay, INT32_MIN, INT32_MAX));
    slot.ready = slot.delay <= 0;
    slot.type = type;
    slot.statusFirst = statusFirst;
    slot.statusBits = statusBits;
    slot.bytes = std::move(bytes);
    slot.kind = kind;
}

void CdRom::cancelSecondResponse()
{
    secondResponse = Slot{};
    initPending = stopPending = false;
}

// No ready sector, no later answer of the data, no stored report.
void CdRom::dropPendingData()
{
    readySlot = -1;
    dataEvent = Slot{};
    report.clear();
}

void CdRom::openLid()
{
    settle();
    if (lid)
        return;
    lid = true;
    lidSeenByGetStat = false;
    commandWaiting = false;
    cancelSecondResponse();
    dropPendingData();
    stopActivity();
    motorState = motorOff;
    motorCountdown = 0;
    shellOpen = true;
    getIdHold = false;
    initBusy = 0;
    getlocLValid = false;
    schedule(driveEvent, 5, 0, 0x01, {0x08}, SlotKind::plain);
}

void CdRom::closeLid()
{
    settle();
    if (!lid)
        return;
    lid = false;
    headSector = nextSector = 0;
    spinUpByMotorOn = false;
    if (disc->present()) {
        if (motorState == motorOff || motorState == motorBraking)
            spinUp();
        getIdHold = true;
    }
}

std::string CdRom::stateText() const
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "motor %s  head %s at %u (hold %u, setloc %u%s)  speed change %d  cause %u%s  status %02X",
                  motorNames[motorState], activityNames[head], headPosition(), headSector, setlocTarget,
                  setlocPending ? " pending" : "", std::max(0, speedChange), interruptType,
                  commandWaiting ? "  command waiting" : "", statusByte());
    return text;
}

} // namespace qv
