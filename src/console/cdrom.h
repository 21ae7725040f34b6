#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qv {

class CdAudioSink;
class Disc;
class Spu;

// The CD-ROM controller: four byte ports banked by an index, its interrupts, the data
// FIFO that DMA channel 3 reads, the command set and the drive behind it (motor, head,
// seeks, reading and playing), all counted in CPU cycles.
class CdRom {
public:
    enum Motor : uint8_t { motorOff, motorSpinningUp, motorOn, motorBraking };
    enum Activity : uint8_t { idle, seeking, reading, playing };

    // Counts kept across resets, for the debug server.
    struct Counters {
        uint64_t commands = 0;
        uint64_t dataSectors = 0;
        uint64_t interruptEdges = 0;
        uint64_t refusedCommands = 0;
        uint8_t lastRefused = 0;
        uint64_t filteredSectors = 0;
        uint64_t xaSectors = 0;
        uint64_t cdAudioSectors = 0;
        uint64_t reportsStored = 0;
        uint64_t int1Acks = 0;
        uint64_t int1AcksLate = 0;     // more than one sector time after the INT1
        uint64_t int1AcksVeryLate = 0; // more than two
        uint64_t longestInt1Wait = 0;
        uint64_t skippedSectors = 0;
        uint64_t streamedCycles = 0;
        uint64_t streamedTicks = 0;
        uint32_t lowestSector = 0xFFFFFFFF;
        uint32_t highestSector = 0;
    };
    struct LogEntry {
        uint64_t frame = 0;
        uint64_t cycle = 0;
        uint8_t command = 0;
        uint8_t parameterCount = 0;
        uint8_t parameters[4] = {};
        uint32_t setlocTarget = 0;
        uint32_t position = 0;
        bool reading = false;
    };

    explicit CdRom(Disc& disc);

    uint8_t readRegister(uint32_t port);
    // The status and flag ports only show state: reading them changes nothing, and what
    // they show changes only at the drive's events or the guest's writes.
    static bool showsState(uint32_t port) { return ((port + 1) & 2) == 0; }
    void writeRegister(uint32_t port, uint8_t value);
    // The index written with the bank it already chooses: the write changes nothing.
    bool writeChangesNothing(uint32_t port, uint8_t value) const { return (port & 3) == 0 && (value & 3) == index; }
    uint32_t dmaRead();
    // Advances the drive; sets bit 2 of interruptBits on an interrupt edge. Cycles before
    // the drive's next event are only counted: they run at the event, or first thing when
    // the controller is next reached from outside.
    void tick(uint32_t cycles, uint16_t& interruptBits);
    // CPU cycles from now until the drive's next event (0: it has one now).
    uint64_t cyclesToEvent() const { return due > owed ? due - owed : 0; }
    void reset();
    void openLid();
    void closeLid();
    bool lidOpen() const { return lid; }
    // The open lid has been seen by a GetStat.
    bool lidSeen() const { return lidSeenByGetStat; }
    Motor motor() const { return motorState; }
    Activity activity() const { return head; }
    std::string stateText() const;
    uint8_t statusByte() const;

    // Wired by the console after construction: the sound unit and the frame counter.
    void connect(Spu* spu, const uint64_t* frameCounter);
    // The sound side that takes CD audio; nothing is sent without one.
    void connectAudio(CdAudioSink* sink) { audio = sink; }

    const Counters& counters() const { return stats; }
    const std::map<uint8_t, uint64_t>& commandCounts() const { return perCommand; }
    const std::deque<LogEntry>& commandLog() const { return log; }
    void clearCommandLog() { log.clear(); }
    // The mode byte Setmode set.
    uint8_t modeByte() const { return mode; }

private:
    // What a later answer settles when delivered: Init's and Stop's clear their pending
    // flag, and every kind but a plain one is refused while the lid is open or no disc is in.
    enum class SlotKind : uint8_t { plain, init, stop, needsDisc };
    // A later answer waiting for its time.
    struct Slot {
        bool armed = false;
        bool ready = false;
        int32_t delay = 0;
        uint8_t type = 2;
        bool statusFirst = true;
        uint8_t statusBits = 0;
        std::vector<uint8_t> bytes;
        SlotKind kind = SlotKind::plain;
    };
    struct SectorSlot {
        int32_t sector = -1;
        bool whole = false;
        std::array<uint8_t, 2352> raw{};
    };
    enum After : uint8_t { afterNothing, afterRead, afterPlay };

    // Controller (cdrom.cpp).
    // Runs the drive and the controller's answers for that many cycles.
    void run(uint64_t count, uint16_t& interruptBits);
    // Runs the cycles counted since the last run, before the controller is reached, and
    // has the next event measured again.
    void settle();
    // Runs them before a look that changes nothing.
    void catchUp();
    // Cycles until something other than a countdown changes (0: now).
    uint64_t cyclesUntilDue() const;
    void updateIrq();
    void deliver();
    void deliverSlot(Slot& slot);
    void setResponse(uint8_t type, const std::vector<uint8_t>& bytes);
    void startCommand();
    void writeCommand(uint8_t command);
    void writeRequest(uint8_t value);
    void acknowledge(uint8_t value);
    void soundMapByte(uint8_t value);
    void applyVolumes(uint8_t value);
    void sendVolumes();
    uint8_t nextDataByte();
    void emptyDataFifo();
    void respond(std::vector<uint8_t> bytes);
    void ackStatus();
    void respondError(uint8_t code);
    void schedule(Slot& slot, uint8_t type, int64_t delay, uint8_t statusBits, std::vector<uint8_t> bytes,
                  SlotKind kind, bool statusFirst = true);
    void cancelSecondResponse();
    void dropPendingData();

    // Commands (cdrom_commands.cpp).
    void executeCommand(uint8_t command, const std::vector<uint8_t>& params);
    void play(const std::vector<uint8_t>& params);
    void read();
    void pause();
    void stop();
    void init();
    void setMode(uint8_t value);
    void getlocL();
    void getTd(uint8_t track);
    void getQ(uint8_t adr, uint8_t point);
    void getId();
    void test(const std::vector<uint8_t>& params);
    void resetDrive();
    std::array<uint8_t, 8> subchannelPosition(uint32_t sector) const;

    // Drive (cdrom_drive.cpp).
    void advanceDrive(int32_t cycles);
    int32_t startSeek(uint32_t target, After after);
    void finishSeek();
    void stopActivity();
    uint32_t headPosition() const;
    int32_t seekTime(uint32_t from, uint32_t to) const;
    void deliverSector();
    void playSector();
    void endOfDisc(uint8_t statusBits);
    void spinUp();
    void brake();
    void restartXa();
    void takeXaSector(const std::array<uint8_t, 2352>& raw);
    void storeReport(uint32_t sector, const std::array<uint8_t, 2352>& raw, bool audioTrack);
    int32_t sectorTime() const;
    static int32_t sectorsPerRevolution(uint32_t sector);
    static int32_t xaPlayCycles(uint8_t coding);
    bool doubleSpeed() const { return (mode & 0x80) != 0; }

    Disc* disc;
    Spu* spu = nullptr;
    CdAudioSink* audio = nullptr;
    const uint64_t* frameCounter = nullptr;
    Counters stats;
    std::map<uint8_t, uint64_t> perCommand;
    std::deque<LogEntry> log;
    uint64_t cycles = 0;
    // Cycles counted and not yet run; the next run is due once they reach due.
    uint64_t owed = 0;
    uint64_t due = 0;
    // An interrupt edge a settling run raised, passed on at the next tick.
    uint16_t heldBits = 0;

    // Host interface.
    uint8_t index = 0;
    std::vector<uint8_t> params;
    std::array<uint8_t, 16> response{};
    uint8_t responseLength = 0;
    uint8_t responseRead = 0;
    bool responseAvailable = false;
    uint8_t interruptType = 0;
    uint64_t responseTime = 0;
    uint8_t interruptFlags = 0;
    uint8_t interruptEnable = 0x1F;
    uint8_t commandByte = 0;
    bool commandWaiting = false;
    int32_t commandCountdown = 0;
    int32_t commandBaseDelay = 0;
    int32_t ackGap = 0;
    int32_t resetHold = 0;
    std::array<uint8_t, 2352> data{};
    uint32_t dataRead = 0;
    uint32_t dataLength = 0;
    int32_t dataSlot = -1;
    uint8_t firstType = 0;
    std::vector<uint8_t> firstBytes;
    bool line = false;
    bool edge = false;
    Slot secondResponse;
    Slot driveEvent;
    Slot dataEvent;
    std::array<SectorSlot, 8> sectorSlots;
    uint32_t nextSlot = 0;
    int32_t readySlot = -1;
    bool readyWhileUnacked = false;
    int32_t readyForData = -1;

    // Drive.
    Motor motorState = motorOn;
    int32_t motorCountdown = 0;
    bool spinUpByMotorOn = false;
    bool lid = false;
    bool lidSeenByGetStat = false;
    bool shellOpen = false;
    bool getIdHold = false;
    Activity head = idle;
    After afterSeek = afterNothing;
    bool seekAnswers = false;
    bool seekP = false;
    int32_t seekLeft = 0;
    int32_t seekTotal = 0;
    uint32_t seekStart = 0;
    uint32_t seekTarget = 0;
    int32_t sectorTimer = 0;
    int32_t speedChange = 0;
    int32_t initBusy = 0;
    bool sectorSeen = false;
    uint32_t nextSector = 0;
    uint32_t headSector = 0;
    uint64_t idleSince = 0;
    uint32_t setlocTarget = 0;
    bool setlocPending = false;
    int32_t lastSector = -1;
    int32_t fastForward = 0;
    uint8_t playTrack = 0;
    int32_t reportSkip = 0;
    uint8_t lastReportedTens = 0xFF;
    std::array<uint8_t, 8> getlocLHeader{};
    bool getlocLValid = false;
    std::vector<uint8_t> report;
    bool initPending = false;
    bool stopPending = false;
    uint8_t mode = 0;
    uint8_t sectorSize = 0;
    uint8_t filterFile = 0;
    uint8_t filterChannel = 0;

    // CD audio: volumes, mutes, the XA stream lock and the program's sound-map upload.
    std::array<uint8_t, 4> pendingVolumes{0x80, 0, 0x80, 0};
    std::array<uint8_t, 4> appliedVolumes{0x80, 0, 0x80, 0};
    bool xaMute = false;
    bool muted = false;
    int32_t xaPlayTime = 0;
    bool xaLocked = false;
    uint8_t xaLockFile = 0;
    uint8_t xaLockChannel = 0;
    bool soundMapOn = false;
    std::vector<uint8_t> soundMap;
    uint8_t soundMapCoding = 0;
    int32_t soundMapEnd = 0;
};

} // namespace qv
