#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

class Bus;
class MemoryCard;

// The record of a file open on a memory card, which the card file layer fills and uses.
struct CardFile {
    uint32_t channel = 0;
    // 0x200 create, 0x8000 asynchronous, bits 16 and up the blocks to create.
    uint32_t mode = 0;
    uint32_t position = 0;
    uint32_t size = 0;
    int32_t firstEntry = -1;
    uint32_t error = 0;
    int32_t descriptor = -1;
};

// The BIOS's memory-card service: the card calls of the title, served on the cards of
// the two ports in whole frames with the console's timing (a request waits for its
// port's turn at a vertical blank, takes a fixed number of cycles and ends with the
// kernel's card events), and the card file layer under the BIOS's file calls.
class CardService {
public:
    static constexpr uint32_t cardEventClass = 0xF0000011;
    static constexpr uint32_t fileEventClass = 0xF4000001;
    static constexpr uint32_t specDone = 4;
    static constexpr uint32_t specNoAnswer = 0x100;
    static constexpr uint32_t specNewCard = 0x2000;
    static constexpr uint32_t specError = 0x8000;
    // The guest address that names the port's own buffer.
    static constexpr uint32_t portBuffer = 0xFFFFFFFF;
    static constexpr uint32_t entryCount = 15;
    static constexpr uint32_t brokenCount = 20;

    enum Kind : uint8_t { kindRead = 2, kindWrite = 4, kindInfo = 8 };
    enum Job : uint32_t {
        jobNone = 0,
        jobInfo = 1,
        jobFileRead = 2,
        jobFileWrite = 3,
        jobLoad = 4,
        jobWriteVerify = 7,
        jobWriteTest = 8,
    };

    struct DirEntry {
        uint32_t state = 0xA0;
        uint32_t size = 0;
        uint16_t next = 0xFFFF;
        std::string name;
    };
    struct Port {
        // The kernel's status byte: bit 0 ready; the kind while a request waits or runs;
        // 0x01, 0x11 (no answer) or 0x21 (error) once it ended.
        uint8_t status = 0;
        uint8_t kind = 0;
        uint32_t channel = 0;
        uint32_t sector = 0;
        uint32_t address = 0;
        uint32_t job = jobNone;
        uint32_t step = 0;
        uint32_t index = 0;
        uint32_t remaining = 0;
        uint32_t fileSector = 0;
        uint32_t jobAddress = 0;
        CardFile* file = nullptr;
        uint8_t buffer[128] = {};
        DirEntry directory[entryCount];
        int32_t broken[brokenCount];
        // Whether the directory above was read off the card in the port, and whether a
        // directory frame of it could not be read.
        bool directoryLoaded = false;
        bool damaged = false;
        uint32_t lastResult = 0;
        Port();
    };
    struct Counts {
        uint64_t requests = 0;
        uint64_t transfersBegun = 0;
        uint64_t requestsEnded = 0;
        uint64_t timeouts = 0;
        uint64_t newCardResults = 0;
        uint64_t errors = 0;
        uint64_t cardEvents = 0;
        uint64_t jobsEnded = 0;
        uint64_t framesRead = 0;
        uint64_t framesWritten = 0;
    };

    explicit CardService(Bus& bus);

    // Back to the state of a console just switched on: no request, no job, no search and
    // nothing learnt of the cards; the cards and the event callbacks stay attached.
    void reset();

    void attachCards(MemoryCard* port1, MemoryCard* port2);
    // Lowers the countdown of the request in flight by the cycles the title has run.
    void tick(uint32_t cycles);
    // The ports' turns, at every vertical blank.
    void vblank();

    // "bu", hexadecimal channel digits and a colon, as in "bu00:NAME".
    static bool isCardPath(std::string_view path);
    static const char* jobName(uint32_t job);

    // The card calls of the BIOS's tables.
    void buInit();
    void initCard(uint32_t value);
    void startCard();
    void stopCard();
    uint32_t cardInfo(uint32_t channel);
    uint32_t cardLoadDir(uint32_t channel);
    uint32_t setAutoFormat(uint32_t value);
    uint32_t cardWriteTest(uint32_t channel);
    uint32_t cardInfoSubfunc(uint32_t channel);
    uint32_t cardWrite(uint32_t channel, uint32_t sector, uint32_t address);
    uint32_t cardRead(uint32_t channel, uint32_t sector, uint32_t address);
    void newCard();
    uint32_t cardChannel() const;
    uint32_t cardStatus(uint32_t port) const;
    uint32_t cardWait(uint32_t port);

    // The card file layer: directory searches and files open on a card.
    uint32_t firstFile(const std::string& path, uint32_t address);
    uint32_t nextFile(uint32_t address);
    bool openFile(const std::string& path, uint32_t mode, CardFile& file);
    // The byte count (or 0) when synchronous, 0 when a job was started; -1 on refusal.
    uint32_t readFile(CardFile& file, uint32_t address, uint32_t count);
    uint32_t writeFile(CardFile& file, uint32_t address, uint32_t count);
    bool closeFile(CardFile& file);
    // Marks a file's blocks deleted on the card; true when it was found and marked.
    bool eraseFile(const std::string& path);

    // What the debug tools show.
    const Port& port(uint32_t index) const { return ports[index & 1]; }
    uint32_t activePort() const { return active; }
    bool requestInFlight() const { return inFlight; }
    int64_t countdown() const { return cyclesLeft; }
    bool started() const { return isStarted; }
    bool newCardAcknowledged() const { return acknowledged; }
    uint32_t autoFormat() const { return autoFormatValue; }
    uint32_t initValue() const { return initArgument; }
    // The error code of the last directory search.
    uint32_t searchError() const { return lastSearchError; }
    const std::string& trace() const { return traceText; }
    Counts counts;

    // The BIOS's event delivery and withdrawal, given by the BIOS at its construction.
    std::function<void(uint32_t eventClass, uint32_t spec)> deliver;
    std::function<void(uint32_t eventClass, uint32_t spec)> undeliver;

private:
    // Requests and turns (card_service.cpp).
    bool queue(uint32_t channel, uint32_t sector, uint32_t address, uint8_t kind);
    void begin();
    void end(bool noAnswer);
    void finish(uint32_t spec, uint8_t status);
    void runNow(uint32_t port);
    void endJob(Port& p, uint32_t spec);
    void stepJob(uint32_t port);
    void undeliverFileEvents();
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void copyIn(uint32_t address, uint8_t* out) const;
    void copyOut(uint32_t address, const uint8_t* bytes) const;

    // Whole frames at once and the kernel's directory (card_service_directory.cpp).
    bool readNow(uint32_t channel, uint32_t frame, uint8_t* out, bool acknowledge);
    bool writeNow(uint32_t channel, uint32_t frame, const uint8_t* bytes, bool acknowledge);
    bool checkDirectory(uint32_t channel);
    bool loadDirectory(uint32_t port);
    void emptyDirectory(Port& p);
    void markUnreadable(Port& p, uint32_t index);
    void repairDirectory(Port& p, bool deletedStay);
    void stepLoad(uint32_t port);
    bool writeEntry(uint32_t channel, uint32_t index);

    // The file layer's job steps and frame mapping (card_service_files.cpp).
    void stepFileJob(uint32_t port);
    int32_t mapFrame(uint32_t port, const CardFile& file, uint32_t sector) const;
    bool startFileRequest(uint32_t port);
    uint32_t transfer(CardFile& file, uint32_t address, uint32_t count, bool write);
    int32_t findEntry(const Port& p, const std::string& pattern, int32_t after) const;

    Bus* bus;
    MemoryCard* cards[2] = {};
    Port ports[2];
    uint32_t active = 0;
    bool inFlight = false;
    int64_t cyclesLeft = 0;
    uint32_t lastPort = 0;
    bool isStarted = false;
    bool acknowledged = false;
    uint32_t autoFormatValue = 0;
    uint32_t initArgument = 0;

    uint32_t searchChannel = 0xFFFFFFFF;
    std::string searchPattern;
    int32_t searchPosition = -1;
    uint32_t lastSearchError = 0;

    std::string traceText;
    std::string lastLine;
    size_t lastLineStart = 0;
    uint32_t lastLineRepeats = 0;
};

} // namespace qv
