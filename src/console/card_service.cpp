#include "console/card_service.h"
#include "console/card_layout.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "base/ascii_case.h"
#include "console/memory_card.h"
#include "cpu/bus.h"

namespace qv {

using namespace card;

namespace {

constexpr uint8_t statusReady = 0x01;
constexpr uint8_t statusNoAnswer = 0x11;
constexpr uint8_t statusError = 0x21;
constexpr uint32_t lastFrame = 1023;
// A request's time is this many cycles times a count per kind.
constexpr int64_t cycleUnit = 1088;
constexpr size_t traceLimit = 4096;
constexpr size_t traceKept = 3072;

const char* kindName(uint8_t kind)
{
    switch (kind) {
    case CardService::kindRead: return "read";
    case CardService::kindWrite: return "write";
    default: return "info";
    }
}

int64_t kindCount(uint8_t kind)
{
    switch (kind) {
    case CardService::kindRead: return 140;
    case CardService::kindWrite: return 138;
    default: return 4;
    }
}

bool isNew(const MemoryCard* card)
{
    return card && (card->marks & MemoryCard::newCardMark) != 0;
}

bool present(const MemoryCard* card)
{
    return card && card->inserted();
}

} // namespace

CardService::Port::Port()
{
    for (int32_t& frame : broken)
        frame = -1;
}

CardService::CardService(Bus& bus) : bus(&bus) {}

void CardService::reset()
{
    CardService fresh(*bus);
    fresh.cards[0] = cards[0];
    fresh.cards[1] = cards[1];
    fresh.deliver = std::move(deliver);
    fresh.undeliver = std::move(undeliver);
    *this = std::move(fresh);
}

void CardService::attachCards(MemoryCard* port1, MemoryCard* port2)
{
    cards[0] = port1;
    cards[1] = port2;
}

bool CardService::isCardPath(std::string_view path)
{
    if (path.size() < 4 || !equalsIgnoringCase(path.substr(0, 2), "bu"))
        return false;
    size_t at = 2;
    while (at < path.size() && std::isxdigit(static_cast<unsigned char>(path[at])))
        ++at;
    return at > 2 && at < path.size() && path[at] == ':';
}

const char* CardService::jobName(uint32_t job)
{
    switch (job) {
    case jobNone: return "none";
    case jobInfo: return "_card_info";
    case jobFileRead: return "file read";
    case jobFileWrite: return "file write";
    case jobLoad: return "_card_load";
    case jobWriteVerify: return "write verify";
    case jobWriteTest: return "write test";
    default: return "?";
    }
}

void CardService::note(const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::string line = text;
    if (!traceText.empty() && line == lastLine) {
        ++lastLineRepeats;
        traceText.resize(lastLineStart);
        traceText += line + "  (x" + std::to_string(lastLineRepeats) + ")\n";
    } else {
        lastLine = line;
        lastLineRepeats = 1;
        lastLineStart = traceText.size();
        traceText += line + "\n";
    }
    if (traceText.size() > traceLimit) {
        const size_t from = traceText.find('\n', traceText.size() - traceKept);
        const size_t cut = from == std::string::npos ? lastLineStart : from + 1;
        traceText.erase(0, cut);
        lastLineStart -= cut;
    }
}

void CardService::copyIn(uint32_t address, uint8_t* out) const
{
    for (uint32_t i = 0; i < MemoryCard::frameSize; ++i)
        out[i] = uint8_t(bus->read8(address + i));
}

void CardService::copyOut(uint32_t address, const uint8_t* bytes) const
{
    for (uint32_t i = 0; i < MemoryCard::frameSize; ++i)
        bus->write8(address + i, bytes[i]);
}

void CardService::undeliverFileEvents()
{
    for (uint32_t spec : {specDone, specError, specNewCard, specNoAnswer})
        undeliver(fileEventClass, spec);
}

bool CardService::queue(uint32_t channel, uint32_t sector, uint32_t address, uint8_t kind)
{
    ++counts.requests;
    if (channel >= channelLimit) {
        note("chan %02X: no such port, %s refused", channel, kindName(kind));
        return false;
    }
    const uint32_t index = channel >> 4;
    Port& p = ports[index];
    if (!(p.status & statusReady)) {
        note("port %u: busy (status %02X), %s refused", index + 1, p.status, kindName(kind));
        return false;
    }
    if (kind != kindInfo && sector > lastFrame) {
        note("port %u: sector %u out of range, %s refused", index + 1, sector, kindName(kind));
        return false;
    }
    p.status = kind;
    p.kind = kind;
    p.channel = channel;
    p.sector = sector;
    p.address = address;
    return true;
}

void CardService::begin()
{
    inFlight = true;
    ++counts.transfersBegun;
    const Port& p = ports[active];
    const MemoryCard* card = cards[active];
    if (!present(card) || (p.channel & 0xF) != 0)
        cyclesLeft = -1;
    else
        cyclesLeft = cycleUnit * (!acknowledged && isNew(card) ? 3 : kindCount(p.kind));
}

void CardService::tick(uint32_t cycles)
{
    if (!inFlight || cyclesLeft < 0)
        return;
    cyclesLeft -= cycles;
    if (cyclesLeft <= 0) {
        cyclesLeft = 0;
        inFlight = false;
        end(false);
    }
}

void CardService::vblank()
{
    if (!isStarted)
        return;
    for (uint32_t spec : {specDone, specError, specNoAnswer, 0x200u, specNewCard})
        undeliver(cardEventClass, spec);
    if (inFlight) {
        inFlight = false;
        ++counts.timeouts;
        if (ports[active].job == jobNone)
            note("port %u: %s", active + 1, present(cards[active]) ? "no answer (timeout)" : "no card (timeout)");
        end(true);
        return;
    }
    active ^= 1;
    if (!(ports[active].status & statusReady))
        begin();
}

// Ends the active port's request: its frame moves now, unless the card does not answer.
void CardService::end(bool noAnswer)
{
    Port& p = ports[active];
    MemoryCard* card = cards[active];
    if (noAnswer || cyclesLeft < 0 || !present(card)) {
        finish(specNoAnswer, statusNoAnswer);
        return;
    }
    const bool unacknowledgedNew = isNew(card) && !acknowledged;
    switch (p.kind) {
    case kindInfo: finish(unacknowledgedNew ? specNewCard : specDone, statusReady); return;
    case kindRead: {
        if (unacknowledgedNew) {
            finish(specNewCard, statusReady);
            return;
        }
        uint8_t frame[MemoryCard::frameSize];
        if (!card->readFrame(p.sector, frame)) {
            finish(specError, statusError);
            return;
        }
        ++counts.framesRead;
        if (p.address == portBuffer)
            std::memcpy(p.buffer, frame, sizeof frame);
        else
            copyOut(p.address, frame);
        finish(specDone, statusReady);
        return;
    }
    default: {
        if (unacknowledgedNew) {
            finish(specNewCard, statusReady);
            return;
        }
        uint8_t frame[MemoryCard::frameSize];
        if (p.address == portBuffer)
            std::memcpy(frame, p.buffer, sizeof frame);
        else
            copyIn(p.address, frame);
        if (!card->writeFrame(p.sector, frame)) {
            finish(specError, statusError);
            return;
        }
        ++counts.framesWritten;
        finish(specDone, statusReady);
        return;
    }
    }
}

void CardService::finish(uint32_t spec, uint8_t status)
{
    Port& p = ports[active];
    const uint32_t port = active;
    ++counts.requestsEnded;
    p.status = status;
    p.kind = 0;
    p.lastResult = spec;
    acknowledged = false;
    lastPort = port;
    if (spec == specNewCard)
        ++counts.newCardResults;
    else if (spec == specError)
        ++counts.errors;
    if (spec == specDone) {
        stepJob(port);
    } else if (p.job != jobNone) {
        const char* what = spec == specNoAnswer  ? (present(cards[port]) ? "no answer" : "no card")
                           : spec == specNewCard ? "new card"
                           : spec == specError   ? "error"
                                                 : "failed";
        note("port %u: %s: %s", port + 1, jobName(p.job), what);
        endJob(p, spec);
    }
    ++counts.cardEvents;
    deliver(cardEventClass, spec);
}

void CardService::endJob(Port& p, uint32_t spec)
{
    p.job = jobNone;
    p.file = nullptr;
    ++counts.jobsEnded;
    deliver(fileEventClass, spec);
}

void CardService::stepJob(uint32_t port)
{
    Port& p = ports[port];
    switch (p.job) {
    case jobInfo:
    case jobWriteTest: endJob(p, specDone); return;
    case jobLoad: stepLoad(port); return;
    case jobFileRead:
    case jobFileWrite:
    case jobWriteVerify: stepFileJob(port); return;
    default: return;
    }
}

void CardService::runNow(uint32_t port)
{
    const uint32_t savedActive = active;
    const bool savedInFlight = inFlight;
    const int64_t savedCycles = cyclesLeft;
    active = port;
    begin();
    inFlight = false;
    end(false);
    active = savedActive;
    inFlight = savedInFlight;
    cyclesLeft = savedCycles;
}

void CardService::buInit()
{
    for (Port& p : ports) {
        p.job = jobNone;
        p.file = nullptr;
    }
    autoFormatValue = 0;
    undeliverFileEvents();
    for (uint32_t port = 0; port < 2; ++port) {
        emptyDirectory(ports[port]);
        loadDirectory(port);
    }
    note("_bu_init");
}

void CardService::initCard(uint32_t value)
{
    initArgument = value;
    active = 0;
    inFlight = false;
    for (Port& p : ports) {
        p.status = statusReady;
        p.kind = 0;
        p.channel = p.sector = p.address = 0;
    }
    note("InitCARD(%u)", value);
}

void CardService::startCard()
{
    isStarted = true;
    acknowledged = false;
    note("StartCARD");
}

void CardService::stopCard()
{
    isStarted = false;
    note("StopCARD");
}

uint32_t CardService::cardInfoSubfunc(uint32_t channel)
{
    return queue(channel, 0, 0, kindInfo) ? 1 : 0;
}

uint32_t CardService::cardRead(uint32_t channel, uint32_t sector, uint32_t address)
{
    return queue(channel, sector, address, kindRead) ? 1 : 0;
}

uint32_t CardService::cardWrite(uint32_t channel, uint32_t sector, uint32_t address)
{
    return queue(channel, sector, address, kindWrite) ? 1 : 0;
}

// A job is taken only once its first request is queued, so that a refused call never
// drops the job of a request that is still running on the port.
uint32_t CardService::cardInfo(uint32_t channel)
{
    if (channel >= channelLimit || !queue(channel, 0, 0, kindInfo))
        return 0;
    ports[channel >> 4].job = jobInfo;
    return 1;
}

uint32_t CardService::cardLoadDir(uint32_t channel)
{
    if (channel >= channelLimit || !queue(channel, 0, portBuffer, kindRead))
        return 0;
    Port& p = ports[channel >> 4];
    p.job = jobLoad;
    p.step = 1;
    p.index = 0;
    return 1;
}

uint32_t CardService::cardWriteTest(uint32_t channel)
{
    if (channel >= channelLimit || !queue(channel, 63, portBuffer, kindWrite))
        return 0;
    ports[channel >> 4].job = jobWriteTest;
    acknowledged = true;
    return 1;
}

uint32_t CardService::setAutoFormat(uint32_t value)
{
    const uint32_t former = autoFormatValue;
    autoFormatValue = value;
    return former;
}

void CardService::newCard()
{
    acknowledged = true;
}

uint32_t CardService::cardChannel() const
{
    return ports[lastPort].channel;
}

uint32_t CardService::cardStatus(uint32_t port) const
{
    return port < 2 ? ports[port].status : 0;
}

uint32_t CardService::cardWait(uint32_t port)
{
    if (port >= 2)
        return 0;
    Port& p = ports[port];
    if (!(p.status & statusReady) && inFlight) {
        inFlight = false;
        end(false);
    }
    if (!(p.status & statusReady)) {
        if (p.kind != 0)
            runNow(port);
        else
            note("_card_wait(%u): nothing queued, status %02X - the console would wait forever", port, p.status);
    }
    return p.status;
}

} // namespace qv
