#pragma once

#include <cstdint>

namespace qv {

// The controller serial port with the pad on port 1: digital, analog and configuration
// exchanges, vibration motors, and the byte timing of the port.
class PadPort {
public:
    struct LogRecord {
        uint8_t sent = 0;
        uint8_t answered = 0;
        uint8_t acknowledged = 0;
        uint8_t first = 0;
    };
    static constexpr uint32_t logSize = 512;
    // CPU cycles per byte on the wire and of the acknowledge pulse.
    static constexpr uint32_t byteCycles = 340;
    static constexpr uint32_t ackCycles = 80;

    PadPort();

    // Registers by offset from 0x1F801040.
    uint32_t readRegister(uint32_t offset);
    void writeRegister(uint32_t offset, uint32_t value);
    void writeData(uint8_t byte);
    // Completes the byte on the wire and drops the acknowledge pulse; sets bit 7 of
    // interruptStatus when the pad acknowledges.
    void tick(uint32_t cycles, uint16_t& interruptStatus);
    // CPU cycles until the port next changes by itself; 0 while a transfer is under way,
    // since the acknowledge pulse a transfer's end starts is counted from that tick.
    uint64_t cyclesToEvent() const;
    void setMotor(uint32_t motor, uint8_t value, bool count);
    // Switches the wire log: polls left out (skipPolls) or stopping at the first motor
    // value (arm); the frozen state is cleared, and switching it on starts the count afresh.
    void setLog(bool on, bool skipPollBytes, bool arm);

    // The host's side: pressed buttons (1 = pressed) and the four stick axes.
    uint16_t buttons = 0;
    uint8_t sticks[4] = {0x80, 0x80, 0x80, 0x80};

    uint64_t bytesWritten = 0;
    uint64_t commandCounts[256] = {};
    LogRecord log[logSize] = {};
    uint32_t logIndex = 0;
    bool logOn = false;
    bool skipPolls = false;
    bool stopAtMotorStart = false;
    bool logStopped = false;

    uint8_t analogMode = 0;
    uint8_t analogLocked = 0;
    uint8_t configMode = 0;
    uint8_t configured = 0;
    uint8_t motorMap[6];
    uint8_t motors[2] = {};
    uint8_t motorPeaks[2] = {};
    uint64_t motorStarts[2] = {};
    uint64_t motorStartMarks[2] = {};

private:
    void answer(uint8_t byte, uint8_t reply, bool acknowledge, bool first);
    void answerNothing(uint8_t byte);
    void buildPollReply();
    void setStatusReply(uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7);
    void setReply(const uint8_t (&bytes)[8]);
    uint8_t padId() const;
    void oldStyleVibration();
    void endTransfer();

    uint16_t control = 0;
    bool port2Selected = false;
    bool inTransfer = false;
    uint8_t byteIndex = 0;
    uint8_t replyLength = 0;
    uint8_t reply[8] = {};
    uint8_t command[8] = {};
    uint8_t receivedByte = 0xFF;
    bool receivedReady = false;
    bool selected = false;
    uint8_t nextReceivedByte = 0xFF;
    bool acknowledgeNext = false;
    uint32_t transferCountdown = 0;
    bool acknowledgeLine = false;
    bool interruptFlag = false;
    uint32_t acknowledgePulse = 0;
    bool skipThisTransfer = false;
    bool stopLog = false;
};

} // namespace qv
